// The turn-restriction table: loading, rows, markers, clearing and the marking of
// banned paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "routing/containers.h"
#include "routing/navigation.h"
#include "routing/restrictions.h"
#include "tests/common/testkit.h"
#include "tests/routing/route_fixture.h"

namespace {

// Ids are given last node first, the order in which loaded bans are stored: a ban on 10, 11, 12 is
// record(type, 12, 11, 10) and belongs in row 12. Ids left out stay 0.
restrictionrecord record(int16_t type, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0) {
  restrictionrecord r{};
  r.type = type;
  r.ids[0] = a;
  r.ids[1] = b;
  r.ids[2] = c;
  r.ids[3] = d;
  return r;
}

// The table is global, so a test that fills it by hand first drops the rows an earlier test left
// behind.
void fresh_table(int32_t rows) {
  navigation_make_state();
  link_table_clear();
  link_table_reserve(rows);
}

// ContainerB holding one path over the given nodes (plain or shared steps).
void one_path(const std::vector<int32_t>& nodes, bool plain) {
  // Set before the first node is added, so that the whole path is built with one kind of
  // bookkeeping.
  global_navigation_plain_bookkeeping = plain ? 1 : 0;
  clearContainers();
  add_first_node_to_path(nodes[0], 0, 0, 0);
  for (size_t k = 1; k < nodes.size(); ++k) {
    // Each extension reads ContainerA and writes ContainerB, so the path built so far must be
    // brought back to ContainerA before the next node. No recopy follows the last node, which
    // leaves the complete path in ContainerB.
    nav.recopy();
    ASSERT_GE(navigation_extend_into_b(&ContainerA.paths[0], search_step{0, nodes[k], 0, 0, 0}, 0, 3), 0);
  }
  global_navigation_plain_bookkeeping = 0;
}

}  // namespace

TEST(RestrictionTable, RowsKeepRecordsInOrderAndGrow) {
  fresh_table(100);
  link_table_insert_restriction(7, record(RESTRICTION_THREE_NODE, 7, 6, 5));
  link_table_insert_restriction(7, record(RESTRICTION_THREE_NODE, 7, 4, 3));
  ASSERT_EQ(linkTable[7].count, 2);
  EXPECT_EQ(linkTable[7].records[1].ids[1], 4);  // the second ban gets index 1
  // Counts rows in use, not records: two records in row 7 make 1.
  EXPECT_EQ(usedIndicesInTable.used, 1);

  // A row takes more than its first block of 10.
  for (int32_t k = 0; k < 30; ++k) link_table_insert_restriction_middle_node(8, record(RESTRICTION_MARKER));
  EXPECT_EQ(linkTable[8].count, 30);
  // ... up to its limit; the rest is logged and dropped.
  testkit::capture_log();
  // Runs five inserts past the limit, so the last five must leave the count unchanged.
  for (int32_t k = 30; k < LINK_TABLE_ROW_MAX + 5; ++k) link_table_insert_restriction_middle_node(8, record(RESTRICTION_MARKER));
  EXPECT_EQ(linkTable[8].count, LINK_TABLE_ROW_MAX);
  EXPECT_TRUE(testkit::log_contains("restriction row of node 8 is full"));

  // Node ids outside the graph have no row.
  const int32_t beyond = linkTableRows;
  // Rows are numbered from 0, so linkTableRows is the first id without one.
  link_table_insert_restriction(beyond, record(RESTRICTION_THREE_NODE, beyond, 1, 2));
  link_table_insert_restriction(-1, record(RESTRICTION_THREE_NODE, -1, 1, 2));
  EXPECT_TRUE(testkit::log_contains("restriction for node " + std::to_string(beyond) + " outside the graph"));
  EXPECT_EQ(isThereARestrictionAfterThisNode(beyond), 0);
  EXPECT_EQ(isRestrictionEliminated(-3), 0);
  // Still rows 7 and 8 only; the two rejected inserts took no row.
  EXPECT_EQ(usedIndicesInTable.used, 2);

  EXPECT_EQ(isRestrictionContinues(7), 1);
  EXPECT_EQ(isRestrictionEliminated(7), 1);
  // Row 7 holds bans but no marker, and row 8 the reverse, so this query answers for markers
  // alone.
  EXPECT_EQ(isThereARestrictionAfterThisNode(7), 0);
  EXPECT_EQ(isThereARestrictionAfterThisNode(8), 1);
  EXPECT_EQ(getMinimumFrcOfNode(8), 0);
  // Row 9 was never filled and gives 99, while the filled row 8 gives 0.
  EXPECT_EQ(getMinimumFrcOfNode(9), 99);

  link_table_clear();
  link_table_clear();  // a second clear finds nothing to do
  EXPECT_EQ(linkTable[7].count, LINK_TABLE_ROW_EMPTY);
  EXPECT_EQ(linkTable[8].records, nullptr);
  EXPECT_EQ(usedIndicesInTable.used, 0);
}

TEST(RestrictionTable, LoadingPutsBansAndMarkersInTheirRows) {
  routefix::graph g;
  std::vector<int32_t> n;
  for (int32_t i = 0; i < 8; ++i) n.push_back(g.node(100 * i, 0));
  for (int32_t i = 0; i + 1 < 8; ++i) g.road(n[i], n[i + 1], 3);
  g.ban({n[0], n[1], n[2]});
  g.ban({n[3], n[4], n[5], n[6]});
  g.ban({n[0], n[1], n[2]});  // the same ban twice
  g.load("loading");

  load_restrictions(vector4{routefix::OX - 1000.0f, routefix::OY - 1000.0f, routefix::OX + 2000.0f, routefix::OY + 1000.0f});
  EXPECT_GE(linkTableRows, numberOfNodes());
  // Equal bans are not merged: the ban entered twice gives two records here and two entries in the
  // row of its middle node.
  ASSERT_EQ(linkTable[n[2]].count, 2);
  EXPECT_EQ(linkTable[n[2]].records[0].type, RESTRICTION_THREE_NODE);
  EXPECT_EQ(linkTable[n[2]].records[0].ids[0], n[2]);
  EXPECT_EQ(linkTable[n[2]].records[0].ids[1], n[1]);
  EXPECT_EQ(linkTable[n[2]].records[0].ids[2], n[0]);
  EXPECT_EQ(isThereARestrictionAfterThisNode(n[1]), 1);
  EXPECT_EQ(linkTable[n[1]].count, 2);
  // A four-node ban: the record in D's row, markers at both interior nodes.
  ASSERT_EQ(linkTable[n[6]].count, 1);
  EXPECT_EQ(linkTable[n[6]].records[0].type, RESTRICTION_FOUR_NODE);
  EXPECT_EQ(linkTable[n[6]].records[0].ids[3], n[3]);
  EXPECT_EQ(isThereARestrictionAfterThisNode(n[5]), 1);
  EXPECT_EQ(isThereARestrictionAfterThisNode(n[4]), 1);
  // The first node of a ban gets no marker; only the interior nodes n[4] and n[5] do.
  EXPECT_EQ(isThereARestrictionAfterThisNode(n[3]), 0);

  // A box away from every ban loads nothing.
  load_restrictions(vector4{routefix::OX + 50000.0f, routefix::OY, routefix::OX + 60000.0f, routefix::OY + 1000.0f});
  // The second load also removes what the first one put in, otherwise the earlier rows would still
  // count.
  EXPECT_EQ(usedIndicesInTable.used, 0);
  EXPECT_EQ(isThereARestrictionAfterThisNode(n[1]), 0);
}

TEST(RestrictionTable, MarkingFindsEveryCompletedBan) {
  struct row {
    const char* name;
    std::vector<int32_t> nodes;  // the path (the node behind the start is 90)
    bool banned;
  } rows[] = {
      {"three-node ban, long path", {1, 2, 3, 4, 10, 11, 12}, true},
      {"three-node ban on a path of 3 steps", {10, 11, 12}, true},
      {"three-node ban on a path of 4 steps", {9, 10, 11, 12}, true},
      {"through the start road", {20, 21}, true},
      {"four-node ban on a path of 4 steps", {30, 31, 32, 33}, true},
      {"four-node ban through the start road", {40, 41, 42}, true},
      {"only the end of a ban", {5, 11, 12}, false},
      {"a ban's nodes in another order", {12, 11, 10}, false},
      {"the start road comes before the first step only", {5, 20, 21}, false},
  };
  fresh_table(100);
  // A ban may begin at the node behind the start, which is not a step of the path. Path 20, 21
  // completes the ban 90, 20, 21 this way, whereas in 5, 20, 21 the node before 20 is 5 and
  // nothing matches.
  global_starting_previous_node = 90;
  // Each ban goes into the row of its last node, the node at which a path completes it.
  link_table_insert_restriction(12, record(RESTRICTION_THREE_NODE, 12, 11, 10));
  link_table_insert_restriction(21, record(RESTRICTION_THREE_NODE, 21, 20, 90));
  link_table_insert_restriction(33, record(RESTRICTION_FOUR_NODE, 33, 32, 31, 30));
  link_table_insert_restriction(42, record(RESTRICTION_FOUR_NODE, 42, 41, 40, 90));
  for (bool plain : {true, false}) {
    for (const row& r : rows) {
      SCOPED_TRACE(testing::Message() << r.name << (plain ? " (plain)" : " (shared)"));
      one_path(r.nodes, plain);
      markRestrictedRoads();
      EXPECT_EQ(ContainerB.paths[0].status, r.banned ? PATH_RESTRICTED : PATH_OPEN);
      // The older pre-extension test agrees on the same sequences.
      std::vector<int32_t> head(r.nodes.begin(), r.nodes.end() - 1);
      if (!head.empty()) {
        // isRestricted judges a node before it is added, so the path is rebuilt without its last
        // node and moved to ContainerA: for 10, 11, 12 it holds 10, 11 and the question is about
        // 12.
        one_path(head, plain);
        nav.recopy();
        EXPECT_EQ(isRestricted(0, r.nodes.back()), r.banned ? 1 : 0);
      }
    }
  }
}

TEST(RestrictionTable, EmptyTableMarksNothing) {
  fresh_table(100);
  // The path runs through 10, 11, 12, a banned sequence in the test above, so a ban left in the
  // table would show up here.
  one_path({10, 11, 12, 13, 14, 15}, false);
  markRestrictedRoads();
  EXPECT_EQ(ContainerB.paths[0].status, PATH_OPEN);
  // A null node list counts as not banned, even with a length of 3.
  EXPECT_EQ(restriction_sequence_is_banned(nullptr, 3), 0);
  // Nothing is checked after these two calls; they only have to return. They come last because the
  // table is released here.
  freeLinkTable();
  dummy2();
}
