// The host of the test suite's precompiled headers (see tests/CMakeLists.txt).
int main() { return 0; }
