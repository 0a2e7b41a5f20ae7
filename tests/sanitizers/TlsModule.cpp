// A library with thread-local data, loaded with dlopen by DynamicTlsTest.cpp: its TLS block is
// allocated on the heap at a thread's first access.
extern "C" long* kelvoryTouchTls() {
	thread_local long slots[2];
	slots[0] = 1;
	return slots;
}
