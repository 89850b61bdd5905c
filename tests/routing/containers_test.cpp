// The search containers: dominance pruning, ranking, selection and the found paths,
// each table run in both bookkeepings (shared steps and plain copies).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "routing/containers.h"
#include "routing/navigation.h"
#include "routing/restrictions.h"
#include "tests/common/testkit.h"
#include "tests/routing/route_fixture.h"

namespace {

// One row entry for a path. Nodes and costs run in step, and the last cost is the path's total;
// build_b puts the other fields on the finished path.
struct pathdef {
  std::vector<int32_t> nodes;  // every path starts at the same first node
  std::vector<int32_t> costs;  // cumulative, one per step
  int32_t status = PATH_OPEN;
  int32_t frc = 3;
  int32_t heuristic = 0;
};

// Steps with costs 0, 10, 20, ... unless given.
pathdef P(std::vector<int32_t> nodes, std::vector<int32_t> costs = {}) {
  pathdef p;
  p.nodes = nodes;
  // Without costs, {7, 8, 7} gets 0, 10, 20.
  if (costs.empty())
    for (size_t k = 0; k < nodes.size(); ++k) costs.push_back(static_cast<int32_t>(10 * k));
  p.costs = costs;
  return p;
}

// Makes step k from the node number alone, so equal nodes give equal steps apart from the cost:
// node 5 at cost 20 becomes {1005, 5, 5.0, 0, 20}.
search_step step_of(const pathdef& p, size_t k) {
  return search_step{1000 + p.nodes[k], p.nodes[k], static_cast<float>(p.nodes[k]), 0.0f, p.costs[k]};
}

// Fills ContainerB with the paths, in order, in the chosen bookkeeping. In the shared
// one the paths are grown level by level through the container operations, so that
// paths with a common beginning share its steps.
void build_b(const std::vector<pathdef>& paths, bool plain) {
  navigation_make_state();
  // Set before any path is added, because it decides how the steps are stored.
  global_navigation_plain_bookkeeping = plain ? 1 : 0;
  clearContainers();
  if (plain) {
    for (size_t i = 0; i < paths.size(); ++i) {
      search_path& q = ContainerB.paths[i];
      for (size_t k = 0; k < paths[i].nodes.size(); ++k) q.steps[k] = step_of(paths[i], k);
      q.stepCount = static_cast<int32_t>(paths[i].nodes.size());
      q.tail = -1;
    }
    ContainerB.count = static_cast<int32_t>(paths.size());
  } else {
    // The shared way needs every path to have as many nodes as the first, which sets the number of
    // levels. Paths with a common beginning must also agree on its costs, since the first of them
    // supplies the steps.
    const pathdef& first = paths[0];
    add_first_node_to_path(first.nodes[0], static_cast<float>(first.nodes[0]), 0.0f, 1000 + first.nodes[0]);
    nav.recopy();
    std::vector<std::vector<int32_t>> prefixes{{first.nodes[0]}};
    const size_t m = first.nodes.size();
    for (size_t len = 2; len <= m; ++len) {
      // Finds a parent's place in ContainerA by its node sequence. This works because recopy keeps
      // the container order, so prefix a is path a.
      std::map<std::vector<int32_t>, int32_t> parentIndex;
      for (size_t a = 0; a < prefixes.size(); ++a) parentIndex[prefixes[a]] = static_cast<int32_t>(a);
      std::vector<std::vector<int32_t>> next;
      ContainerB.count = 0;
      for (const pathdef& p : paths) {
        std::vector<int32_t> prefix(p.nodes.begin(), p.nodes.begin() + static_cast<long>(len));
        // A common beginning is extended once: {0, 1, 2, 1} and {0, 1, 3, 4} give a single {0, 1}
        // at the second level. At full length nothing is merged, so ContainerB.paths[i] is always
        // paths[i], even for equal paths.
        if (len < m && std::find(next.begin(), next.end(), prefix) != next.end()) continue;
        std::vector<int32_t> parent(prefix.begin(), prefix.end() - 1);
        const search_path* from = &ContainerA.paths[parentIndex.at(parent)];
        ASSERT_GE(navigation_extend_into_b(from, step_of(p, len - 1), 0, 0), 0);
        next.push_back(prefix);
      }
      // The last level stays in ContainerB, where pruning and ranking look for it.
      if (len == m) break;
      // recopy takes only open paths with a rank up to 39, so every unfinished path is made open
      // and given rank 0 to carry it to the next level.
      for (int32_t i = 0; i < ContainerB.count; ++i) {
        ContainerB.paths[i].status = PATH_OPEN;
        ContainerB.paths[i].rank = 0;
      }
      nav.recopy();
      prefixes = next;
    }
  }
  // The table's values go on last, in both bookkeepings. A banned status set earlier would keep
  // the path from being carried through the levels.
  for (size_t i = 0; i < paths.size(); ++i) {
    search_path& q = ContainerB.paths[i];
    q.status = paths[i].status;
    q.frc = paths[i].frc;
    q.heuristic = paths[i].heuristic;
    q.cost = paths[i].costs.back();
    q.rank = 0;
  }
}

std::vector<int32_t> statuses() {
  std::vector<int32_t> s;
  for (int32_t i = 0; i < ContainerB.count; ++i) s.push_back(ContainerB.paths[i].status);
  return s;
}

std::vector<int32_t> ranks() {
  std::vector<int32_t> s;
  for (int32_t i = 0; i < ContainerB.count; ++i) s.push_back(ContainerB.paths[i].rank);
  return s;
}

// Rebuilds the link table with just these markers; an empty list therefore also removes the
// markers of the row before.
void set_markers(const std::vector<int32_t>& nodes) {
  link_table_initialize();
  link_table_clear();
  link_table_reserve(100000);
  restrictionrecord marker{};
  marker.type = RESTRICTION_MARKER;
  for (int32_t n : nodes) link_table_insert_restriction_middle_node(n, marker);
}

// A path of `steps` steps over fresh nodes from `base`, passing `node` at step `at`
// and ending at it.
pathdef long_path(int32_t steps, int32_t base, int32_t node, int32_t at) {
  // long_path(130, 100, 9, 2) gives 0, 101, 9, 103 and so on up to 228, then 9. The base must keep
  // the fresh nodes clear of `node`, or the path would meet itself elsewhere too.
  std::vector<int32_t> nodes{0};
  for (int32_t k = 1; k < steps; ++k) nodes.push_back(base + k);
  nodes[static_cast<size_t>(at)] = node;
  nodes.back() = node;
  return P(nodes);
}

// A table row: the expected statuses follow the order of the paths, with 0 for open, 1 for
// dominated, 2 for banned and 3 for a loop.
struct prune_row {
  const char* name;
  std::vector<pathdef> paths;
  std::vector<int32_t> markers;
  std::vector<int32_t> expected;
};

std::vector<prune_row> prune_rows() {
  std::vector<prune_row> rows;
  rows.push_back({"dearer arrival at a shared node drops", {P({0, 1, 5}, {0, 10, 20}), P({0, 2, 5}, {0, 10, 30})}, {}, {0, 1}});
  rows.push_back({"cheaper later arrival drops the earlier", {P({0, 1, 5}, {0, 10, 30}), P({0, 2, 5}, {0, 10, 20})}, {}, {1, 0}});
  rows.push_back({"exact tie at a shared node keeps the earlier", {P({0, 1, 5}, {0, 10, 20}), P({0, 2, 5}, {0, 10, 20})}, {}, {0, 1}});
  rows.push_back({"exact tie of three keeps the first", {P({0, 1, 5}, {0, 10, 20}), P({0, 2, 5}, {0, 10, 20}), P({0, 3, 5}, {0, 10, 20})}, {}, {0, 1, 1}});
  rows.push_back({"a node inside a ban keeps both", {P({0, 1, 5}, {0, 10, 20}), P({0, 2, 5}, {0, 10, 30})}, {5}, {0, 0}});
  // The turn 1, 2, 1 at the end of a path of four steps is marked 3 and leaves the other path
  // alone.
  rows.push_back({"back and forth is a loop", {P({0, 1, 2, 1}), P({0, 1, 3, 4})}, {}, {3, 0}});
  // The same turn in only three steps ends as 1: the arrival at 7 for 20 loses to the path's own
  // start there at 0. A marker on 7, as in the next row, lifts that.
  rows.push_back({"A, B, A in three steps drops by its own visit", {P({7, 8, 7})}, {}, {1}});
  rows.push_back({"own visit at a ban node is kept", {P({7, 8, 7})}, {7}, {0}});
  {
    pathdef inside = long_path(130, 100, 9, 2);   // window of 128 steps: 2 .. 129
    pathdef outside = long_path(130, 500, 9, 1);  // step 1 is out of the window
    rows.push_back({"own visit within the last 128 steps", {inside}, {}, {1}});
    rows.push_back({"own visit before the last 128 steps", {outside}, {}, {0}});
  }
  {
    // At 15 this path would beat the arrival for 30 if its banned last step counted.
    pathdef banned = P({0, 1, 5}, {0, 10, 15});
    banned.status = PATH_RESTRICTED;
    rows.push_back({"a banned last step dominates nothing", {banned, P({0, 2, 5}, {0, 10, 30})}, {}, {2, 0}});
    // At 45 against 30 it would be dominated, yet it has to keep its banned status.
    pathdef bannedDear = P({0, 1, 5}, {0, 10, 45});
    bannedDear.status = PATH_RESTRICTED;
    rows.push_back({"a banned last step is not dominated", {P({0, 2, 5}, {0, 10, 30}), bannedDear}, {}, {0, 2}});
    // Only the step to 6 is banned. The visit to 5 at 10 comes before it and still drops the other
    // path, which arrives there at 30.
    pathdef bannedVia = P({0, 5, 6}, {0, 10, 20});
    bannedVia.status = PATH_RESTRICTED;
    rows.push_back({"a banned path's earlier steps still count", {bannedVia, P({0, 2, 5}, {0, 10, 30})}, {}, {2, 1}});
  }
  rows.push_back({"cheaper earlier visit drops the arrival", {P({0, 1, 5, 6}, {0, 10, 20, 25}), P({0, 2, 3, 5}, {0, 10, 20, 30})}, {}, {0, 1}});
  // The second path arrives at 5 for 15 while the first passed it at 20, so the first is dropped
  // although it has already gone on to 6.
  rows.push_back({"dearer earlier visit drops the visitor", {P({0, 1, 5, 6}, {0, 10, 20, 25}), P({0, 2, 3, 5}, {0, 10, 12, 15})}, {}, {1, 0}});
  {
    // This path ends at 5 for 40 after passing it at 10, and the visitor passes 5 at 45. With self
    // first, its own visit drops it and ends the comparison, so the visitor stays open. In the
    // other order the visitor is compared first, loses with 45 against 40, and then self drops as
    // well.
    pathdef self = P({0, 5, 3, 4, 5}, {0, 10, 20, 30, 40});
    pathdef visitor = P({0, 2, 5, 6, 8}, {0, 10, 45, 50, 55});
    rows.push_back({"a path meeting itself stops comparing", {self, visitor}, {}, {1, 0}});
    rows.push_back({"paths before it were compared already", {visitor, self}, {}, {1, 1}});
  }
  {
    // The loop passes node 2 at 20 and the other path arrives there at 15. Standing first, the
    // loop ends as dominated (1); standing second, it ends as a loop (3).
    pathdef loop = P({0, 1, 2, 1}, {0, 10, 20, 30});
    pathdef cheaper = P({0, 3, 4, 2}, {0, 5, 10, 15});
    rows.push_back({"a loop dropped by a later path", {loop, cheaper}, {}, {1, 0}});
    rows.push_back({"a loop dropped by an earlier path", {cheaper, loop}, {}, {0, 3}});
  }
  return rows;
}

}  // namespace

TEST(SearchContainers, DominanceAndLoopPruning) {
  for (bool plain : {true, false}) {
    for (const prune_row& r : prune_rows()) {
      SCOPED_TRACE(testing::Message() << r.name << (plain ? " (plain)" : " (shared)"));
      set_markers(r.markers);
      build_b(r.paths, plain);
      nav.control();
      EXPECT_EQ(statuses(), r.expected);
    }
  }
  // The flag is global, so it goes back to shared steps for the tests that follow.
  global_navigation_plain_bookkeeping = 0;
}

TEST(SearchContainers, RankingWithinRoadClassGroups) {
  struct row {
    const char* name;
    // Each inner list is cost, heuristic, frc and status, in that order.
    std::vector<std::vector<int32_t>> pathsCostHeuristicFrcStatus;
    std::vector<int32_t> expected;
  } rows[] = {
      // The quicksort exchanges equal values: keys 5, 5, 3 come out as 3, 5, 5 with the
      // two 5s swapped (a stable sort would give ranks 1, 2, 0).
      {"equal values in quicksort order", {{5, 0, 3, 0}, {5, 0, 3, 0}, {3, 0, 3, 0}}, {2, 1, 0}},
      {"dominated paths get 999", {{5, 0, 3, 1}, {7, 0, 3, 0}, {3, 0, 3, 0}}, {999, 1, 0}},
      {"banned and loop paths take places", {{1, 0, 3, 2}, {7, 0, 3, 0}, {3, 0, 3, 3}}, {0, 2, 1}},
      {"cost plus 1.8 heuristic, truncated", {{100, 10, 3, 0}, {130, -5, 3, 0}, {10, -3, 3, 0}}, {1, 2, 0}},
      {"major and minor roads ranked apart", {{50, 0, 4, 0}, {10, 0, 5, 0}, {40, 0, 0, 0}, {20, 0, 7, 0}, {5, 0, 31, 0}},
       {1, 1, 0, 2, 0}},
  };
  for (bool plain : {true, false}) {
    for (const row& r : rows) {
      SCOPED_TRACE(testing::Message() << r.name << (plain ? " (plain)" : " (shared)"));
      set_markers({});
      std::vector<pathdef> paths;
      for (size_t i = 0; i < r.pathsCostHeuristicFrcStatus.size(); ++i) {
        const auto& v = r.pathsCostHeuristicFrcStatus[i];
        pathdef p = P({0, static_cast<int32_t>(10 + i)}, {0, v[0]});
        // The ranking key is the cost plus 1.8 times the heuristic, cut to a whole number: 100 +
        // 18 = 118, 130 - 9 = 121 and 10 - 5.4 = 4.6, cut to 4, so the ranks are 1, 2, 0.
        p.heuristic = v[1];
        p.frc = v[2];
        p.status = v[3];
        paths.push_back(p);
      }
      build_b(paths, plain);
      // Both calls are needed to rank both groups, and each group counts from 0. In the last row
      // 50 and 40 (frc 4 and 0) get 1 and 0, while 10, 20 and 5 (frc 5, 7 and 31) get 1, 2 and 0.
      _sort_by_grouping_frc(6);
      _sort_by_grouping_frc(5);
      EXPECT_EQ(ranks(), r.expected);
    }
  }
  global_navigation_plain_bookkeeping = 0;
}

TEST(SearchContainers, SelectionTakesFortyOfEachGroupInContainerOrder) {
  struct row {
    const char* name;
    int32_t major, minor;
    int32_t bannedRank;  // rank among the majors of one banned path, -1 for none
    int32_t expectedMajor, expectedMinor;
  } rows[] = {
      {"45 major and 10 minor", 45, 10, -1, 40, 10},
      {"a banned path among the first 40 blocks a place", 45, 0, 4, 39, 0},
      {"a banned path after the first 40 blocks nothing", 45, 0, 42, 40, 0},
  };
  for (bool plain : {true, false}) {
    for (const row& r : rows) {
      SCOPED_TRACE(testing::Message() << r.name << (plain ? " (plain)" : " (shared)"));
      set_markers({});
      std::vector<pathdef> paths;
      // Costs descend, so container order and rank order differ.
      for (int32_t i = 0; i < r.major + r.minor; ++i) {
        pathdef p = P({0, 10 + i}, {0, 1000 - i});
        p.frc = i < r.major ? 2 : 6;
        // The last major is the cheapest, so major i has rank r.major - 1 - i: with 45 majors,
        // rank 4 is path 40 and rank 42 is path 2. The banned path keeps its rank but is not
        // taken, which is why only 39 come through in the first case.
        if (i < r.major && r.major - 1 - i == r.bannedRank) p.status = PATH_RESTRICTED;
        paths.push_back(p);
      }
      build_b(paths, plain);
      _sort_by_grouping_frc(6);
      _sort_by_grouping_frc(5);
      // Worked out before recopy, which empties ContainerB. Reading in container order gives the
      // order the copies must have, not the order of their ranks.
      std::vector<int32_t> expectedNodes;
      for (int32_t i = 0; i < ContainerB.count; ++i)
        if (ContainerB.paths[i].status == PATH_OPEN && ContainerB.paths[i].rank <= 39) expectedNodes.push_back(10 + i);
      nav.recopy();
      int32_t major = 0, minor = 0;
      std::vector<int32_t> nodes;
      for (int32_t i = 0; i < ContainerA.count; ++i) {
        (ContainerA.paths[i].frc <= 4 ? major : minor)++;
        EXPECT_EQ(ContainerA.paths[i].stepCount, 2);
        // Steps are read through navigation_path_step because it serves both bookkeepings, while
        // the steps array holds them only in the plain one.
        nodes.push_back(navigation_path_step(&ContainerA.paths[i], 1).node);
        EXPECT_EQ(navigation_path_step(&ContainerA.paths[i], 0).node, 0);
      }
      EXPECT_EQ(major, r.expectedMajor);
      EXPECT_EQ(minor, r.expectedMinor);
      EXPECT_EQ(nodes, expectedNodes);
      EXPECT_EQ(ContainerB.count, 0);
    }
  }
  global_navigation_plain_bookkeeping = 0;
}

TEST(SearchContainers, FoundPathChecks) {
  build_b({P({0, 1}, {0, 850}), P({0, 2}, {0, 849}), P({0, 3}, {0, 900})}, true);
  const search_step arrive{0, 99, 0, 0, 0};
  // The best cost comes twice, so index 1 shows that the first of equal found paths wins.
  const int32_t costs[] = {900, 850, 850};
  for (int32_t c : costs) {
    search_step s = arrive;
    s.cost = c;
    ASSERT_EQ(navigation_offer_found(nullptr, s, 0, 0), 1);
  }
  EXPECT_EQ(indexOfBestFoundPath(), 1);
  EXPECT_EQ(minCurrentFoundLength, 850);
  EXPECT_EQ(isThereABetterPath(), 1);  // 849 < 850
  ContainerB.paths[1].cost = 850;
  EXPECT_EQ(isThereABetterPath(), 0);  // as dear as the best is not better
  eliminateContainerBPathsAfterFinding();
  // Only a path dearer than the best found one is dropped: 900 goes, while the two at 850 stay
  // although they can no longer improve on it.
  EXPECT_EQ(statuses(), (std::vector<int32_t>{0, 0, 1}));
}

TEST(SearchContainers, FoundPathsKeepTheCheapestSixteen) {
  navigation_make_state();
  clearContainers();
  // Offers a found path made of the arrival step alone, so steps[0] is the arrival. The result is
  // 1 when it was taken and 0 when it was refused.
  auto offer = [](int32_t node, int32_t cost) {
    return navigation_offer_found(nullptr, search_step{0, node, 0, 0, cost}, 0, 0);
  };
  // Arrivals 0..15 with costs 100, 200 (twice: nodes 3 and 9), the rest 150.
  for (int32_t n = 0; n < FOUND_PATHS_CAPACITY; ++n) ASSERT_EQ(offer(n, n == 3 || n == 9 ? 200 : 150 - (n == 0 ? 50 : 0)), 1);
  EXPECT_EQ(offer(16, 200), 0);  // not cheaper than the dearest
  EXPECT_EQ(offer(17, 120), 1);  // replaces the later of the two dearest (node 9)
  std::vector<int32_t> nodes;
  for (int32_t i = 0; i < FoundPaths.count; ++i) nodes.push_back(FoundPaths.paths[i].steps[0].node);
  // The remaining paths close up over the gap and keep their order, with the newcomer at the end.
  std::vector<int32_t> expected;
  for (int32_t n = 0; n < FOUND_PATHS_CAPACITY; ++n)
    if (n != 9) expected.push_back(n);
  expected.push_back(17);
  EXPECT_EQ(nodes, expected);
  // Node 3 is now the only one at 200, so it has to leave, and 99 undercuts node 0 at 100 to
  // become the best.
  EXPECT_EQ(offer(18, 99), 1);  // now node 3 leaves
  EXPECT_EQ(FoundPaths.paths[indexOfBestFoundPath()].steps[0].node, 18);
  for (int32_t i = 0; i < FoundPaths.count; ++i) EXPECT_NE(FoundPaths.paths[i].steps[0].node, 3);
  EXPECT_EQ(FoundPaths.count, FOUND_PATHS_CAPACITY);
}

// A star: one centre node with 8 links to 8 leaves; the search's target elsewhere.
struct star {
  routefix::graph g;
  int32_t centre;
};

void make_star(star& s) {
  s.centre = s.g.node(0, 0);
  for (int32_t k = 0; k < 8; ++k) {
    // Odd leaves go to the right and even ones to the left, each higher than the last: (0, 50),
    // (300, 150), (-600, 250). No two share a place.
    const int32_t leaf = s.g.node(k % 2 ? 300 * k : -300 * k, 100 * k + 50);
    s.g.road(s.centre, leaf, 3);
  }
  s.g.load("star");
}

navfeature far_target() {
  navfeature t{};
  // The target's nodes are -5 and it lies 50000 to the side, while the leaves reach 2100 at most,
  // so no expansion ends at it.
  t.fromNode = t.toNode = -5;
  t.direction = 1;
  t.fromX = routefix::OX + 50000.0f;
  t.fromY = routefix::OY;
  return t;
}

TEST(SearchContainers, OneExpansionOfAFullBeamIsKeptWhole) {
  star s;
  make_star(s);
  for (bool plain : {true, false}) {
    SCOPED_TRACE(plain ? "plain" : "shared");
    global_navigation_plain_bookkeeping = plain ? 1 : 0;
    clearContainers();
    add_first_node_to_path(s.centre, routefix::OX, routefix::OY, 0);
    nav.recopy();
    // 80 live paths at the centre, each with its own 8 links: 640 new paths.
    const search_path root = ContainerA.paths[0];
    for (int32_t i = 1; i < CONTAINER_A_CAPACITY; ++i) {
      // Assigning the struct also overwrites the steps pointer. Each path's own buffer is kept and
      // put back, or all the paths would write into the root's.
      search_step* own = ContainerA.paths[i].steps;
      ContainerA.paths[i] = root;
      ContainerA.paths[i].steps = own;
      // Plain paths need the first step in their own buffer; in the shared bookkeeping the copied
      // struct already leads to it.
      if (plain) own[0] = root.steps[0];
    }
    ContainerA.count = CONTAINER_A_CAPACITY;
    iterate_v4(0, far_target());
    // Expansion alone drops nothing: each leaf is reached by 80 paths and all 640 stay, the last
    // at index 639.
    EXPECT_EQ(ContainerB.count, CONTAINER_A_CAPACITY * 8);
    EXPECT_EQ(ContainerB.paths[639].stepCount, 2);
    EXPECT_EQ(navigation_path_step(&ContainerB.paths[639], 0).node, s.centre);
  }
  global_navigation_plain_bookkeeping = 0;
}

TEST(SearchContainers, NoPathGrowsPastItsLastStep) {
  star s;
  make_star(s);
  for (bool plain : {true, false}) {
    // One length leaves room for a single further step, the other for none.
    for (int32_t length : {NAVIGATION_MAX_STEPS - 1, NAVIGATION_MAX_STEPS}) {
      SCOPED_TRACE(testing::Message() << (plain ? "plain " : "shared ") << length);
      global_navigation_plain_bookkeeping = plain ? 1 : 0;
      clearContainers();
      add_first_node_to_path(s.centre, routefix::OX, routefix::OY, 0);
      nav.recopy();
      // Grow one path to `length` steps, standing at the centre all along.
      for (int32_t k = 1; k < length; ++k) {
        // The step is put on directly, without following a link, so the path can stand at the
        // centre for any length. recopy empties ContainerB each round, which is why the new path
        // is always at index 0.
        ASSERT_GE(navigation_extend_into_b(&ContainerA.paths[0], search_step{0, s.centre, 0, 0, k}, 0, 3), 0);
        ContainerB.paths[0].rank = 0;
        nav.recopy();
      }
      ASSERT_EQ(ContainerA.paths[0].stepCount, length);
      iterate_v4(0, far_target());
      // From one below the limit all 8 links give paths of exactly the greatest length; at the
      // limit the path is not extended and ContainerB stays empty.
      EXPECT_EQ(ContainerB.count, length < NAVIGATION_MAX_STEPS ? 8 : 0);
      if (ContainerB.count > 0) {
        EXPECT_EQ(ContainerB.paths[0].stepCount, NAVIGATION_MAX_STEPS);
      }
    }
  }
  global_navigation_plain_bookkeeping = 0;
}

TEST(SearchContainers, CompactingTheStepPoolKeepsEveryLivePath) {
  navigation_make_state();
  global_navigation_plain_bookkeeping = 0;
  clearContainers();
  add_first_node_to_path(0, 0, 0, 0);
  nav.recopy();
  // `pushed` counts every step made, the first one included; `next` numbers the nodes so that none
  // repeats and a mixed-up step would show.
  int32_t pushed = 1, next = 1;
  // Every level gives each live path three children and keeps only 40 of them, so
  // most pooled steps die.
  for (int32_t level = 1; level < 50; ++level) {
    const int32_t live = ContainerA.count;
    for (int32_t a = 0; a < live; ++a)
      for (int32_t c = 0; c < 3; ++c) {
        ASSERT_GE(navigation_extend_into_b(&ContainerA.paths[a], search_step{0, next, 0, 0, level * 10 + c}, 0, 3), 0);
        ++next;
        ++pushed;
      }
    // 7 has no common factor with the counts that occur (3, 9, 27, 81, then 120), so the ranks are
    // a permutation. From 81 on exactly 40 paths survive, scattered over the container rather than
    // the first 40.
    for (int32_t i = 0; i < ContainerB.count; ++i) ContainerB.paths[i].rank = (i * 7) % ContainerB.count;
    nav.recopy();
  }
  // The node sequences are noted first, as compacting may move the steps that the paths lead to.
  std::vector<std::vector<int32_t>> before;
  for (int32_t a = 0; a < ContainerA.count; ++a) {
    std::vector<int32_t> nodes;
    for (int32_t k = 0; k < ContainerA.paths[a].stepCount; ++k) nodes.push_back(navigation_path_step(&ContainerA.paths[a], k).node);
    before.push_back(nodes);
  }
  const int32_t left = navigation_compact_steps();
  // 5521 steps were pushed, and 40 live paths of 50 steps need at most 2000 even if they share
  // none, which is below half. Each live path has a last step of its own, hence the lower bound.
  EXPECT_LT(left, pushed / 2);
  EXPECT_GE(left, ContainerA.count);
  for (int32_t a = 0; a < ContainerA.count; ++a) {
    std::vector<int32_t> nodes;
    for (int32_t k = 0; k < ContainerA.paths[a].stepCount; ++k) nodes.push_back(navigation_path_step(&ContainerA.paths[a], k).node);
    EXPECT_EQ(nodes, before[static_cast<size_t>(a)]) << "path " << a;
  }
  EXPECT_EQ(navigation_compact_steps(), left);  // nothing more to drop
  // The beam grows on as before.
  ASSERT_GE(navigation_extend_into_b(&ContainerA.paths[0], search_step{0, next, 0, 0, 9999}, 0, 3), 0);
  search_path grown = ContainerB.paths[0];
  // The step before the new one must be the old end of path 0, which shows that extending links to
  // the place where that step lies after compacting.
  EXPECT_EQ(navigation_path_step(&grown, grown.stepCount - 2).node, before[0].back());
  EXPECT_EQ(navigation_path_step(&grown, 0).node, 0);
}
