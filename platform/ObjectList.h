#pragma once
// An owning list of objects whose index access fails with EListError outside
// the list, as the measurement code relies on.
#include <memory>
#include <vector>

#include "platform/Errors.h"

template <typename T>
class TObjectList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  T& Add(std::unique_ptr<T> item) {
    FItems.push_back(std::move(item));
    return *FItems.back();
  }
  T& Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError(index);
    return *FItems[static_cast<size_t>(index)];
  }
  T& operator[](int index) const { return Items(index); }
  void Clear() { FItems.clear(); }
  // Removes the items from index first to the end.
  void DeleteFrom(int first) {
    if (first < 0 || first > Count()) throw EListError(first);
    FItems.resize(static_cast<size_t>(first));
  }

 private:
  std::vector<std::unique_ptr<T>> FItems;
};
