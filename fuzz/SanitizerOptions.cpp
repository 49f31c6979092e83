// AddressSanitizer's defaults for the fuzz targets (ASAN_OPTIONS still wins).
// A freed block is held back from reuse for 16 MB of later frees rather than
// 256 MB: a fault of one input uses what that input freed moments before,
// well within 16 MB, while memory that comes back from a quarantine of
// 256 MB is cold, which made each input of the readers three times slower.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
