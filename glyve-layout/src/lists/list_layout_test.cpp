#include "glyve-layout/src/lists/list_layout.hpp"
int main_placeholder_unused();
