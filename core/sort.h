// The list quicksort shared by `_intlist_sort`, `_geometry_sort_by_x/_y` and the
// pick results (`_igeometry3_sort`).
//
// Median-of-three quicksort with an explicit stack that leaves ranges of span <= 4
// alone, then one insertion pass behind a sentinel. Only `key(a) < key(b)` is ever
// asked. The sort is not stable, and callers see the order it gives to equal keys
// (keys 5, 5, 3 become 3, 5, 5 with the two 5s exchanged), so the steps below must
// stay exactly as they are.
#pragma once

#include <utility>

template <class T, class Key>
void list_quicksort(T* a, int n, Key key) {
  if (a == nullptr || n < 2) return;
  auto less = [&](int i, int j) { return key(a[i]) < key(a[j]); };
  auto swap_at = [&](int i, int j) { std::swap(a[i], a[j]); };
  constexpr int kSmall = 4;

  if (n > kSmall) {
    // Pushing the larger part keeps the depth below log2(n) < 32.
    struct range {
      int lo, hi;
    };
    range stack[64];
    int top = 0;
    int lo = 0;
    int hi = n - 1;
    for (;;) {
      int mid = lo + (hi - lo) / 2;
      if (less(mid, lo)) swap_at(mid, lo);
      if (less(hi, mid)) {
        swap_at(mid, hi);
        if (less(mid, lo)) swap_at(mid, lo);
      }
      int left = lo + 1;
      int right = hi - 1;
      do {
        while (less(left, mid)) left++;
        while (less(mid, right)) right--;
        if (left < right) {
          swap_at(left, right);
          // Follow the pivot to where it moved.
          if (mid == left)
            mid = right;
          else if (mid == right)
            mid = left;
          left++;
          right--;
        } else if (left == right) {
          left++;
          right--;
          break;
        }
      } while (left <= right);

      const bool left_small = right - lo <= kSmall;
      const bool right_small = hi - left <= kSmall;
      if (left_small && right_small) {
        if (top == 0) break;
        top--;
        lo = stack[top].lo;
        hi = stack[top].hi;
      } else if (left_small) {
        lo = left;
      } else if (right_small) {
        hi = right;
      } else if (right - lo > hi - left) {
        stack[top++] = {lo, right};
        lo = left;
      } else {
        stack[top++] = {left, hi};
        hi = right;
      }
    }
  }

  // The smallest of the first five is the smallest of all (every unsorted range is
  // at most five long): it goes first and stops the insertion walk.
  const int end = n - 1;
  const int thresh = end < kSmall ? end : kSmall;
  int smallest = 0;
  for (int r = 1; r <= thresh; r++)
    if (less(r, smallest)) smallest = r;
  if (smallest != 0) swap_at(smallest, 0);

  for (int i = 2; i <= end; i++) {
    int j = i - 1;
    // The j >= 0 test never fires for ordered keys; it only guards keys such as NaN.
    while (j >= 0 && less(i, j)) j--;
    j++;
    if (j != i) {
      T moving = a[i];
      for (int k = i; k > j; k--) a[k] = a[k - 1];
      a[j] = moving;
    }
  }
}
