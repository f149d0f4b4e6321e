#pragma once

// Names of blend factors, texture filters and data types. Only the emitter's blend
// setters name them; the blend test itself compares the numbers 770 and 1.
enum class GL { SRC_ALPHA, ONE_MINUS_SRC_ALPHA, LINEAR, REPEAT, CLAMP_TO_EDGE, NEAREST, FLOAT, UNSIGNED_BYTE, UNSIGNED_SHORT, TRIANGLES, ONE };
