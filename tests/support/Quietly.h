#pragma once
// Keeps what a step prints out of the test report.

#include <gtest/gtest.h>

#include <string>

namespace kelvory_test {

// Runs f with the process's standard output captured (printf and std::cout alike); returns what
// it printed.
template <typename F>
std::string quietly(F&& f) {
	testing::internal::CaptureStdout();
	f();
	return testing::internal::GetCapturedStdout();
}

} // namespace kelvory_test
