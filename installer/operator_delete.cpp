// The program allocates nothing on the heap, yet a class with a virtual
// destructor names the deleting operator. Defined here, it keeps C++'s own
// library from being loaded for that one symbol; it hands the memory to the C
// library, which any allocation would have come from.
#include <cstddef>
#include <cstdlib>

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
