// Compiled with AVX2 and its companions; only called where the CPU has them.
#define VELMORA_INDEX_VARIANT avx2
#include "index_rows_impl.inc"
