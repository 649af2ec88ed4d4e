#pragma once
// Owning list of model records. Items are held by unique_ptr so pointers to
// them stay valid while the list grows; removing an item frees it.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

template <class T>
class TObjectList {
public:
  using Ptr = std::unique_ptr<T>;
  using iterator = typename std::vector<Ptr>::iterator;
  using const_iterator = typename std::vector<Ptr>::const_iterator;

  TObjectList() = default;
  TObjectList(const TObjectList&) = delete;
  TObjectList& operator=(const TObjectList&) = delete;
  TObjectList(TObjectList&&) noexcept = default;
  TObjectList& operator=(TObjectList&&) noexcept = default;
  virtual ~TObjectList() = default;

  size_t Count() const { return FItems.size(); }
  size_t size() const { return FItems.size(); }
  bool empty() const { return FItems.empty(); }
  T* Items(size_t i) const { return FItems.at(i).get(); }
  T* operator[](size_t i) const { return FItems.at(i).get(); }

  // Iterates over the unique_ptrs: `for (auto& item : list) item->Name`.
  iterator begin() { return FItems.begin(); }
  iterator end() { return FItems.end(); }
  const_iterator begin() const { return FItems.begin(); }
  const_iterator end() const { return FItems.end(); }

  T* Add(Ptr item) {
    FItems.push_back(std::move(item));
    return FItems.back().get();
  }
  T* Insert(size_t index, Ptr item) {
    if (index > FItems.size()) index = FItems.size();
    return FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(index), std::move(item))->get();
  }
  // Index of the item, or -1.
  int IndexOf(const T* item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i].get() == item) return static_cast<int>(i);
    return -1;
  }
  void Delete(size_t index) {
    if (index < FItems.size()) FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(index));
  }
  // Frees the item if the list holds it.
  void Remove(const T* item) {
    int i = IndexOf(item);
    if (i >= 0) Delete(static_cast<size_t>(i));
  }
  // Takes the item out without freeing it.
  Ptr Extract(const T* item) {
    int i = IndexOf(item);
    if (i < 0) return nullptr;
    Ptr p = std::move(FItems[static_cast<size_t>(i)]);
    FItems.erase(FItems.begin() + i);
    return p;
  }
  void Clear() {
    // Last first, as the records were built.
    while (!FItems.empty()) FItems.pop_back();
  }
  // The first item the predicate accepts, or none ("not found" is no error).
  template <class Pred>
  T* FindFirst(Pred pred) const {
    for (const auto& item : FItems)
      if (pred(*item)) return item.get();
    return nullptr;
  }
  // Inserts before the first item that `goesAfter(existing)` says follows the
  // new one, so equal items keep their order of arrival.
  template <class GoesAfter>
  T* InsertBefore(Ptr item, GoesAfter goesAfter) {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (goesAfter(*FItems[i])) return Insert(i, std::move(item));
    return Add(std::move(item));
  }
  // Stable sort by a three-way compare (negative, zero, positive).
  template <class Compare>
  void Sort(Compare compare) {
    std::stable_sort(FItems.begin(), FItems.end(),
                     [&](const Ptr& a, const Ptr& b) { return compare(a.get(), b.get()) < 0; });
  }

protected:
  std::vector<Ptr> FItems;
};
