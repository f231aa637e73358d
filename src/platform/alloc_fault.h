// The one allocation-fault hook: a budget of blocks that a store which
// counts its allocations (the cross-reference store, the filter) may take
// before one fails as if the heap were exhausted. Only tests set a limit;
// the program runs with none, where every take succeeds.
#pragma once

// Invariants: left_ < 0 means no limit; otherwise left_ blocks may still be
// taken. Nothing resets the budget but limit().
class AllocationBudget {
 public:
  // n more blocks may be taken; negative: no limit.
  void limit(long long n) { left_ = n; }
  // Whether a limit is in force.
  bool limited() const { return left_ >= 0; }
  // Counts one block; false when the budget is used up (the caller fails as
  // if the heap had no room).
  bool take() {
    if (left_ == 0) return false;
    if (left_ > 0) --left_;
    return true;
  }

 private:
  long long left_ = -1;
};
