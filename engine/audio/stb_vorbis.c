/* The one translation unit that compiles the single-file Vorbis decoder, as the C it is written in (its
   warnings are switched off for this file in the build). Everything else includes it header-only. */
#include <stb_vorbis.h>
