// A dlopen'ed library's TLS block placed where gcc 12's sanitizer runtime once misread it: a heap
// chunk at byte 16 of a page (see tests/support/AsanDefaultOptions.h). The test passes only when
// the leak check at exit runs to its end; a crash of its thread tracer fails it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {
// A plain array: a growing vector's own buffers would share the chunk size being searched.
void* taken[4096];
} // namespace

TEST(DynamicTls, TheExitLeakCheckSurvivesABlockAtByte16OfAPage) {
	void* module = dlopen(KELVORY_TLS_MODULE, RTLD_NOW);
	ASSERT_NE(module, nullptr) << dlerror();
	auto touch = reinterpret_cast<long* (*)()>(dlsym(module, "kelvoryTouchTls"));
	ASSERT_NE(touch, nullptr);

	// Take chunks of the block's size until one lies at byte 16 of a page, then give that one back:
	// with the quarantine off (see CMakeLists.txt) the next allocation of that size, the TLS block's,
	// gets it.
	constexpr std::size_t kBlockSize = 2 * sizeof(long);
	void* chunk = nullptr;
	int count = 0;
	for (; count < 4096; ++count) {
		void* p = std::malloc(kBlockSize);
		if (reinterpret_cast<std::uintptr_t>(p) % 4096 == 16) {
			chunk = p;
			break;
		}
		taken[count] = p;
	}
	ASSERT_NE(chunk, nullptr) << "no chunk at byte 16 of a page";
	std::free(chunk);
	EXPECT_EQ(static_cast<void*>(touch()), chunk) << "the TLS block went elsewhere: this test shows nothing";
	for (int i = 0; i < count; ++i) std::free(taken[i]);
}
