#include <High/High.hpp>
#include <vector>
int main() { return 0; }
