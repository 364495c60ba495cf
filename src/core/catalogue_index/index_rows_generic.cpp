// Compiles the shared row reader as the variant named generic.
#define VELMORA_INDEX_VARIANT generic
#include "index_rows_impl.inc"
