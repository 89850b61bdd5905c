// Vertex buffers (table `vert`) and small utilities of the core library: value
// constructors, a byte buffer read from a file (`blob`, table `bl`), a file writer
// (`filewriter`, table `fw`), a wall-clock stopwatch and a pool of random numbers.
#pragma once

#include <sys/time.h>

#include <cstdint>
#include <cstdio>

#include "core/values.h"

extern "C" {

// ---- vertex buffer -------------------------------------------------------------
// Vertex k is floats 2k, 2k + 1 of `vert` (3k .. 3k + 2 in the 3D building buffer);
// `center` is filled only by sprite builders; `indices` are 16-bit triangle indices.
// Fed to the attributes "vPosition", "a_texCoord" and "rPosition".
struct vertex {
  floatlist vert;
  floatlist tex;
  floatlist center;
  ushortlist indices;
};

vertex _vertex_new(vertex* v);
void _vertex_clr(vertex* v);
void _vertex_expand(vertex* v, int n);
// Rolls back to a mark taken with _vertex_get_ind: the four counts are truncated to
// integers (and never raised above the current counts).
void _vertex_clr_to(vertex* v, vector4 mark);
// The mark {vert.used, tex.used, center.used, indices.used} as floats.
vector4 _vertex_get_ind(vertex v);
void _vertex_print(vertex v);

struct vertex_module {
  vertex (*new_)(vertex* v);                   // 0
  void (*clr)(vertex* v);                      // 1
  void (*expand)(vertex* v, int n);            // 2
  void (*clr_to)(vertex* v, vector4 mark);     // 3
  vector4 (*get_ind)(vertex v);                // 4
  void (*print)(vertex v);                     // 5
};
extern const vertex_module vert;

// ---- value constructors (fill the record given, which may be null, and return it) --
point v2(point* p, float x, float y);
vector3 v3(vector3* p, float x, float y, float z);
vector4 v4(vector4* p, float a, float b, float c, float d);
ivector2 iv2(ivector2* p, int32_t x, int32_t y);
ivector3 iv3(ivector3* p, int32_t x, int32_t y, int32_t z);

// ---- blob ----------------------------------------------------------------------
struct blob {
  uint8_t* data;
  int32_t size;      // bytes held
  int32_t capacity;  // bytes allocated
  int32_t cursor;    // read position of _blob_readline
};

blob _blob_alloc(blob* b, int n);
// The whole file; an empty blob (logged) when it cannot be read.
blob _blob_new(blob* b, const char* path);
// 1 when the file was read, 0 (logged, blob unchanged) when it cannot be opened.
int32_t _blob_load(blob* b, const char* path);
blob _blob_mmap(blob* b);
// The bytes from the cursor up to the next line feed (or the end); moves past it.
string _blob_readline(string* out, blob* b);
int32_t _blob_endoffile(blob* b);
// Readers at a byte position; the cursor does not move. A position outside the data
// is logged and reads 0.
int32_t _blob_reader_int8(blob b, int position);
int32_t _blob_reader_int16(blob b, int position);
int32_t _blob_reader_int32(blob b, int position);

struct blob_module {
  blob (*alloc)(blob* b, int n);                       // 0
  blob (*new_)(blob* b, const char* path);             // 1
  int32_t (*load)(blob* b, const char* path);          // 2
  blob (*mmap)(blob* b);                               // 3
  string (*readline)(string* out, blob* b);            // 4
  int32_t (*endoffile)(blob* b);                       // 5
  int32_t (*reader_int8)(blob b, int position);        // 6
  int32_t (*reader_int16)(blob b, int position);       // 7
  int32_t (*reader_int32)(blob b, int position);       // 8
};
extern const blob_module bl;

// ---- filewriter ----------------------------------------------------------------
struct filewriter {
  FILE* file;
  int32_t reserved;  // set to 0, not otherwise used
};

// Opens for writing, truncating ("w"); `file` is null (logged) when it cannot be opened.
filewriter _filewriter_new(filewriter* w, const char* path);
// Opens for appending ("a").
filewriter _filewriter_open(filewriter* w, const char* path);
void _filewriter_close(filewriter* w);
// Little-endian writes; each returns the file position before the write (-1 when the
// writer has no open file).
int32_t _filewriter_write_int8(filewriter* w, int value);
int32_t _filewriter_write_int16(filewriter* w, int value);
int32_t _filewriter_write_int32(filewriter* w, int value);
// The text's bytes without its NUL: with fputs when flag != 0, as a byte block otherwise.
int32_t _filewriter_write_string(filewriter* w, const char* text, int flag);

struct filewriter_module {
  filewriter (*new_)(filewriter* w, const char* path);                 // 0
  filewriter (*open)(filewriter* w, const char* path);                 // 1
  void (*close)(filewriter* w);                                        // 2
  int32_t (*write_int8)(filewriter* w, int value);                     // 3
  int32_t (*write_int16)(filewriter* w, int value);                    // 4
  int32_t (*write_int32)(filewriter* w, int value);                    // 5
  int32_t (*write_string)(filewriter* w, const char* text, int flag);  // 6
};
extern const filewriter_module fw;

// ---- stopwatch -----------------------------------------------------------------
extern struct timeval __global_starting_time;
void _benchmark_start(void);
// Logs "%s : %.3f\n": the label and the wall-clock milliseconds since the start.
void _benchmark_stop(const char* label);

// ---- random pool ---------------------------------------------------------------
#define KARVON_RANDOM_POOL_SIZE 2048
extern int32_t* _random_numbers;
extern int32_t _random_number_index;
extern int32_t _random_numbers_allocated;
// Allocates the pool when `allocate` is non-zero, seeds srand48 with the processor
// clock, fills all 2048 entries with lrand48 and resets the index.
void _generate_random_number_container(int allocate);
// The next number of the pool; the pool is created on the first call and refilled
// in place once all 2048 numbers are handed out.
int32_t random_int(void);

}  // extern "C"
