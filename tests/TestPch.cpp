// The host of the test suite's precompiled headers (see cmake/QuillotronTesting.cmake).
int main()
{
  return 0;
}
