/*
 * Turn bans found in a box of the map are copied into a table indexed by node, and the route
 * search then asks that table whether a path ends in a banned sequence. Loading clears the old
 * bans, grows the table to the node count and only then inserts, since an insert into a row that
 * does not exist is dropped. Queries reach the records through row_of, which yields null for a
 * node without any. The rows, their bits, the list of used rows and the chunk position describe
 * one state and have to change together; nothing here locks them.
 */
#include "routing/restrictions.h"

#include <cstdlib>
#include <cstring>

#include "core/list.h"
#include "mapdata/graph.h"
#include "mapdata/rtree.h"
#include "mapdata/tables.h"
#include "platform/android_log.h"
#include "routing/containers.h"
#include "routing/navigation.h"

linktablerow* linkTable = nullptr;
int32_t linkTableRows = 0;
// A row is listed once, when it takes its first record, so a clear visits only rows that were
// filled.
intlist usedIndicesInTable = {nullptr, 0, 0};

namespace {

// The blocks of the rows come from chunks that live as long as the process: a clear
// only rewinds them, so loading the bans of a route allocates nothing once the chunks
// have grown to the largest box loaded. A grown row takes a new, larger block and
// leaves its old one unused until the clear.
constexpr int32_t RECORD_CHUNK = 1 << 15;
// A block larger than a chunk would fit in none, and take_records would go on adding chunks until
// memory ran out.
static_assert(LINK_TABLE_ROW_MAX <= RECORD_CHUNK);
restrictionrecord** recordChunks = nullptr;
int32_t recordChunkCount = 0;
int32_t recordChunk = 0;      // chunk being handed out
int32_t recordChunkUsed = 0;  // records handed out of it

// Hands out n adjacent records, uninitialized, or null when memory runs out. A block does not span
// two chunks: if the current one has too little room left, its tail stays unused until the next
// clear. The loop then moves to a chunk kept from an earlier load, or adds one and tries again.
restrictionrecord* take_records(int32_t n) {
  for (;;) {
    if (recordChunk < recordChunkCount) {
      if (recordChunkUsed + n <= RECORD_CHUNK) {
        restrictionrecord* p = recordChunks[recordChunk] + recordChunkUsed;
        recordChunkUsed += n;
        return p;
      }
      ++recordChunk;
      recordChunkUsed = 0;
      continue;
    }
    auto* grown = static_cast<restrictionrecord**>(
        std::realloc(recordChunks, sizeof(restrictionrecord*) * static_cast<size_t>(recordChunkCount + 1)));
    if (grown == nullptr) return nullptr;
    // Stored before the chunk is allocated: realloc may have moved the array, so the old pointer
    // must not survive a failure below.
    recordChunks = grown;
    auto* chunk = static_cast<restrictionrecord*>(std::malloc(sizeof(restrictionrecord) * RECORD_CHUNK));
    if (chunk == nullptr) return nullptr;
    recordChunks[recordChunkCount++] = chunk;
  }
}

// One bit a row, set while the row holds records: the search asks about the rows of
// every node it reaches, and most are empty; the bits fit the cache, the rows do not.
uint64_t* rowBits = nullptr;

// Node 130 is bit 2 of word 2 (130 >> 6 and 130 & 63). The caller checks the range first.
bool row_bit(int32_t node) { return (rowBits[node >> 6] >> (node & 63)) & 1u; }

// Null stands for both a node outside the table and a row without records, so callers need a
// single test. The pointer goes stale when link_table_reserve moves the table.
const linktablerow* row_of(int32_t node) {
  if (linkTable == nullptr || node < 0 || node >= linkTableRows) return nullptr;
  if (!row_bit(node)) return nullptr;
  const linktablerow* row = &linkTable[node];
  return row->count == LINK_TABLE_ROW_EMPTY ? nullptr : row;
}

bool row_has_type(int32_t node, int16_t type) {
  const linktablerow* row = row_of(node);
  if (row == nullptr) return false;
  for (int32_t k = 0; k < row->count; ++k)
    if (row->records[k].type == type) return true;
  return false;
}

// Appends without looking for duplicates. When memory fails the row stays as it was: an empty one
// remains empty with its bit clear, a full one keeps its old block and records.
void insert_record(int32_t rowIndex, restrictionrecord record) {
  if (linkTable == nullptr || rowIndex < 0 || rowIndex >= linkTableRows) {
    LOGI("restriction for node %d outside the graph, dropped\n", rowIndex);
    return;
  }
  linktablerow* row = &linkTable[rowIndex];
  if (row->count == LINK_TABLE_ROW_EMPTY) {
    row->records = take_records(LINK_TABLE_FIRST_BLOCK);
    if (row->records == nullptr) {
      LOGI("restriction for node %d: no memory, dropped\n", rowIndex);
      return;
    }
    row->capacity = LINK_TABLE_FIRST_BLOCK;
    row->records[0] = record;
    row->count = 1;
    rowBits[rowIndex >> 6] |= uint64_t{1} << (rowIndex & 63);
    _intlist_add(&usedIndicesInTable, rowIndex);
    return;
  }
  if (row->count >= row->capacity) {
    if (row->capacity >= LINK_TABLE_ROW_MAX) {
      LOGI("restriction row of node %d is full (%d records), record dropped\n", rowIndex, row->count);
      return;
    }
    // Capacities run 10, 20, 40, 80, 160, 254. The last step would be 320, but the count is a byte
    // and 255 marks an empty row, so 254 is the most a row can hold.
    int32_t grown = 2 * row->capacity;
    if (grown > LINK_TABLE_ROW_MAX) grown = LINK_TABLE_ROW_MAX;
    restrictionrecord* block = take_records(grown);
    if (block == nullptr) {
      LOGI("restriction row of node %d: no memory, record dropped\n", rowIndex);
      return;
    }
    std::memcpy(block, row->records, sizeof(restrictionrecord) * row->count);
    row->records = block;
    row->capacity = static_cast<uint8_t>(grown);
  }
  row->records[row->count++] = record;
}

restrictionrecord make_record(int16_t type, int32_t id0, int32_t id1, int32_t id2, int32_t id3) {
  restrictionrecord r{};
  r.type = type;
  r.ids[0] = id0;
  r.ids[1] = id1;
  r.ids[2] = id2;
  r.ids[3] = id3;
  return r;
}

}  // namespace

extern "C" {

void link_table_initialize(void) {
  if (usedIndicesInTable.array == nullptr) _intlist_new(&usedIndicesInTable);
}

// The row count is raised last, so after a failed allocation the table still works at its old
// size.
void link_table_reserve(int32_t rows) {
  if (rows <= linkTableRows) return;
  auto* grown = static_cast<linktablerow*>(std::realloc(linkTable, sizeof(linktablerow) * static_cast<size_t>(rows)));
  if (grown == nullptr) {
    LOGI("restriction table of %d rows could not be allocated\n", rows);
    return;
  }
  // Bits are kept in whole words: growing from 100 to 200 rows goes from 2 words to 4, and only
  // words 2 and 3 need zeroing. The unused bits of word 1 are already zero.
  const size_t oldWords = (static_cast<size_t>(linkTableRows) + 63) / 64;
  const size_t words = (static_cast<size_t>(rows) + 63) / 64;
  auto* bits = static_cast<uint64_t*>(std::realloc(rowBits, sizeof(uint64_t) * words));
  if (bits == nullptr) {
    LOGI("restriction table of %d rows could not be allocated\n", rows);
    // The first realloc has succeeded, so the old table pointer is no longer valid even though the
    // row count stays.
    linkTable = grown;
    return;
  }
  for (size_t w = oldWords; w < words; ++w) bits[w] = 0;
  rowBits = bits;
  for (int32_t i = linkTableRows; i < rows; ++i) grown[i] = linktablerow{nullptr, LINK_TABLE_ROW_EMPTY, 0};
  linkTable = grown;
  linkTableRows = rows;
}

void link_table_insert_restriction(int32_t row, restrictionrecord record) { insert_record(row, record); }

void link_table_insert_restriction_middle_node(int32_t row, restrictionrecord record) { insert_record(row, record); }

// Costs time by the number of filled rows, not by the size of the table. Rows must lose their
// block pointers along with the rewind, because the next inserts hand out the same memory again.
void link_table_clear(void) {
  link_table_initialize();
  for (int32_t i = 0; i < usedIndicesInTable.used; ++i) {
    const int32_t r = usedIndicesInTable.array[i];
    if (r < 0 || r >= linkTableRows) continue;
    rowBits[r >> 6] &= ~(uint64_t{1} << (r & 63));
    linkTable[r] = linktablerow{nullptr, LINK_TABLE_ROW_EMPTY, 0};
  }
  _intlist_clr(&usedIndicesInTable);
  recordChunk = 0;
  recordChunkUsed = 0;
}

void load_restrictions(vector4 box) {
  link_table_clear();
  LOGI("Loading restrictions ... \n");
  // Sized from the loaded graph: every node id of a path indexes a row.
  link_table_reserve(numberOfNodes());

  intlist found = rTree(box, r2);
  for (int32_t i = 0; i < found.used; ++i) {
    const restriction2 b = readR2(found.array[i]);
    // A ban on driving 7, 8, 9 puts {9, 8, 7, 0} in row 9 and a marker in row 8.
    link_table_insert_restriction(b.C, make_record(RESTRICTION_THREE_NODE, b.C, b.B, b.A, 0));
    link_table_insert_restriction_middle_node(b.B, make_record(RESTRICTION_MARKER, 0, 0, 0, 0));
  }
  _intlist_free(&found);

  found = rTree(box, r3);
  for (int32_t i = 0; i < found.used; ++i) {
    const restriction3 b = readR3(found.array[i]);
    link_table_insert_restriction(b.D, make_record(RESTRICTION_FOUR_NODE, b.D, b.C, b.B, b.A));
    // Both interior nodes are protected from dominance, as B is for a three-node ban.
    link_table_insert_restriction_middle_node(b.C, make_record(RESTRICTION_MARKER, 0, 0, 0, 0));
    link_table_insert_restriction_middle_node(b.B, make_record(RESTRICTION_MARKER, 0, 0, 0, 0));
  }
  _intlist_free(&found);
}

// Only the tail is compared, so a ban completed earlier in the sequence goes unnoticed; the check
// belongs after every added node. With nodes 7, 8, 9, row 9 is read and its record {9, 8, 7, 0}
// matches on ids[2] and ids[1]. ids[0] needs no test, as the row already fixes the last node.
int32_t restriction_sequence_is_banned(const int32_t* nodes, int32_t count) {
  if (nodes == nullptr || count < 3) return 0;
  const linktablerow* row = row_of(nodes[count - 1]);
  if (row == nullptr) return 0;
  for (int32_t k = 0; k < row->count; ++k) {
    const restrictionrecord& r = row->records[k];
    if (r.type == RESTRICTION_THREE_NODE) {
      if (nodes[count - 3] == r.ids[2] && nodes[count - 2] == r.ids[1]) return 1;
    } else if (r.type == RESTRICTION_FOUR_NODE) {
      if (count >= 4 && nodes[count - 4] == r.ids[3] && nodes[count - 3] == r.ids[2] && nodes[count - 2] == r.ids[1])
        return 1;
    }
  }
  return 0;
}

int32_t restriction_path_is_banned(const search_path* path) {
  if (path == nullptr || path->stepCount <= 0) return 0;
  // seq[0] is reserved for the node behind the start when the path is short.
  // Most nodes have no ban: their row is asked before the path is walked back.
  if (row_of(navigation_path_step(path, path->stepCount - 1).node) == nullptr) return 0;
  int32_t seq[5];
  const int32_t n = navigation_path_last_nodes(path, 4, seq + 1);
  // The whole path fits in the buffer, so the node behind the start can precede it. A path of two
  // steps thus gives three nodes, enough for a three-node ban that begins on the start road.
  if (n == path->stepCount) {
    seq[0] = global_starting_previous_node;
    return restriction_sequence_is_banned(seq, n + 1);
  }
  return restriction_sequence_is_banned(seq + 1, n);
}

// Sets the status only; the paths stay in ContainerB at their positions.
void markRestrictedRoads(void) {
  for (int32_t i = 0; i < ContainerB.count; ++i)
    if (restriction_path_is_banned(&ContainerB.paths[i])) ContainerB.paths[i].status = PATH_RESTRICTED;
}

int32_t isThereARestrictionAfterThisNode(int32_t node) { return row_has_type(node, RESTRICTION_MARKER) ? 1 : 0; }

// Asks before the step is taken: the path comes from ContainerA and does not yet contain node, so
// the tail is compared with the ban's nodes before its last. If the path holds only 8 and the node
// behind the start is 7, the tail is 7, 8 and node 9 is refused by the ban 7, 8, 9.
int32_t isRestricted(int32_t pathIndex, int32_t node) {
  if (pathIndex < 0 || pathIndex >= ContainerA.count) return 0;
  const linktablerow* row = row_of(node);
  if (row == nullptr) return 0;
  const search_path* p = &ContainerA.paths[pathIndex];
  int32_t seq[4];
  int32_t n = navigation_path_last_nodes(p, 3, seq + 1);
  int32_t* tail = seq + 1;
  if (n == p->stepCount) {  // the node behind the start comes before the first node
    seq[0] = global_starting_previous_node;
    tail = seq;
    ++n;
  }
  for (int32_t k = 0; k < row->count; ++k) {
    const restrictionrecord& r = row->records[k];
    if (r.type == RESTRICTION_THREE_NODE && n >= 2 && tail[n - 2] == r.ids[2] && tail[n - 1] == r.ids[1]) {
      LOGI("r2 %d %d %d \n", tail[n - 2], tail[n - 1], node);
      return 1;
    }
    if (r.type == RESTRICTION_FOUR_NODE && n >= 3 && tail[n - 3] == r.ids[3] && tail[n - 2] == r.ids[2] &&
        tail[n - 1] == r.ids[1])
      return 1;
  }
  return 0;
}

// Answers 1 when a three-node ban ends at the node, whatever path leads there; four-node bans do
// not count.
int32_t isRestrictionContinues(int32_t node) { return row_has_type(node, RESTRICTION_THREE_NODE) ? 1 : 0; }

// The || is evaluated before the ?:, so a ban of either length ending here gives 1, while a row
// with markers alone gives 0.
int32_t isRestrictionEliminated(int32_t node) {
  return row_has_type(node, RESTRICTION_THREE_NODE) || row_has_type(node, RESTRICTION_FOUR_NODE) ? 1 : 0;
}

// Releases nothing: the table and its chunks stay allocated, and link_table_clear is what empties
// them.
void freeLinkTable(void) {}

void dummy2(void) {}

}  // extern "C"
