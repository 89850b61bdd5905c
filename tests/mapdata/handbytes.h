// Hand-made byte vectors for the decoder tests: a bit packer that follows the record
// tables field by field (least significant bit first), little-endian writers, and
// installers that point the store's globals at a buffer the test owns.
#pragma once

#include <cstdint>
#include <vector>

namespace handbytes {

using bytes = std::vector<uint8_t>;

inline void bits(bytes& b, size_t at, unsigned offset, unsigned width, uint64_t value) {
  for (unsigned k = 0; k < width; ++k) {
    unsigned bit = offset + k;
    if (b.size() <= at + bit / 8) b.resize(at + bit / 8 + 1, 0);
    uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
    if ((value >> k) & 1) {
      b[at + bit / 8] |= mask;
    } else {
      b[at + bit / 8] &= static_cast<uint8_t>(~mask);
    }
  }
}

inline void le(bytes& b, size_t at, unsigned n, uint64_t value) {
  if (b.size() < at + n) b.resize(at + n, 0);
  for (unsigned i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void append(bytes& b, std::initializer_list<uint8_t> more) { b.insert(b.end(), more); }

// A road record head as the table lists it; returns the record's 15 (or 18) bytes.
struct road {
  unsigned named = 0, x = 0, y = 0, encoding = 0, count = 1, from = 0, to = 0, direction = 0,
           restricted = 0, unit = 0, nameOffset = 0;
};

inline bytes roadHead(const road& r) {
  bytes b(r.named ? 18 : 15, 0);
  bits(b, 0, 0, 1, r.named);
  bits(b, 0, 1, 22, r.x);
  bits(b, 0, 23, 21, r.y);
  bits(b, 0, 44, 2, r.encoding);
  bits(b, 0, 46, 10, r.count);
  bits(b, 0, 56, 22, r.from);
  bits(b, 0, 78, 22, r.to);
  bits(b, 0, 100, 3, r.direction);
  bits(b, 0, 103, 1, r.restricted);
  le(b, 13, 2, r.unit);
  if (r.named) le(b, 15, 3, r.nameOffset);
  return b;
}

// A node record: x, y packed, link block offset.
inline bytes nodeRecord(unsigned x, unsigned y, unsigned linkOffset) {
  bytes b(9, 0);
  bits(b, 0, 0, 22, x);
  bits(b, 0, 22, 21, y);
  bits(b, 0, 43, 29, linkOffset);
  return b;
}

struct linkfields {
  unsigned target = 0, road = 0, length = 0, frc = 0, type = 0, speed = 0, access = 0, reserved = 0;
};

inline bytes linkRecord(const linkfields& l) {
  bytes b(11, 0);
  bits(b, 0, 0, 22, l.target);
  bits(b, 0, 22, 27, l.road);
  bits(b, 0, 49, 15, l.length);
  bits(b, 0, 64, 5, l.frc);
  bits(b, 0, 69, 3, l.type);
  bits(b, 0, 72, 8, l.speed);
  bits(b, 0, 80, 2, l.access);
  bits(b, 0, 82, 6, l.reserved);
  return b;
}

// An R-tree node: four uint24 corners, uint16 count, uint32 entries.
inline bytes rtreeNode(unsigned minx, unsigned miny, unsigned maxx, unsigned maxy,
                       std::vector<uint32_t> entries) {
  bytes b;
  le(b, 0, 3, minx);
  le(b, 3, 3, miny);
  le(b, 6, 3, maxx);
  le(b, 9, 3, maxy);
  le(b, 12, 2, entries.size());
  for (size_t i = 0; i < entries.size(); ++i) le(b, 14 + 4 * i, 4, entries[i]);
  return b;
}

}  // namespace handbytes
