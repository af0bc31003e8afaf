#pragma once
// A map of bounded size that forgets the least recently used entry. Nodes live
// in one array linked by index, so a full cache never allocates on Put.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace lumi {

template <typename K, typename V, typename Hash = std::hash<K>>
class LRU {
 public:
  explicit LRU(int32_t capacity) : capacity_(capacity) {
    if (capacity < 2) throw std::invalid_argument("LRU capacity must be at least 2");
    nodes_.reserve(static_cast<size_t>(capacity));
    entries_.reserve(static_cast<size_t>(capacity));
  }

  void Put(const K& key, const V& value) {
    int32_t n;
    auto it = entries_.find(key);
    if (it != entries_.end()) {
      n = it->second;
    } else if (static_cast<int32_t>(nodes_.size()) < capacity_) {
      n = static_cast<int32_t>(nodes_.size());
      nodes_.push_back(Node{key, value, NONE, NONE});
      linkAtHead(n);
      entries_.emplace(key, n);
    } else {
      // Reuse the tail's node for the new key.
      n = tail_;
      entries_.erase(nodes_[static_cast<size_t>(n)].Key);
      nodes_[static_cast<size_t>(n)].Key = key;
      entries_.emplace(key, n);
    }
    nodes_[static_cast<size_t>(n)].Value = value;
    moveToHead(n);
  }

  bool TryGetValue(const K& key, V& value) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
      value = V{};
      return false;
    }
    moveToHead(it->second);
    value = nodes_[static_cast<size_t>(it->second)].Value;
    return true;
  }

  bool Contains(const K& key) const { return entries_.count(key) != 0; }
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  int32_t Capacity() const { return capacity_; }

  void Clear() {
    nodes_.clear();
    entries_.clear();
    head_ = tail_ = NONE;
  }

  // Keys from the most to the least recently used (for tests and diagnostics).
  std::vector<K> KeysByRecency() const {
    std::vector<K> keys;
    for (int32_t n = head_; n != NONE; n = nodes_[static_cast<size_t>(n)].Next) keys.push_back(nodes_[static_cast<size_t>(n)].Key);
    return keys;
  }

 private:
  static constexpr int32_t NONE = -1;
  struct Node {
    K Key;
    V Value;
    int32_t Previous;  // towards the head
    int32_t Next;      // towards the tail
  };

  void linkAtHead(int32_t n) {
    Node& node = nodes_[static_cast<size_t>(n)];
    node.Previous = NONE;
    node.Next = head_;
    if (head_ != NONE) nodes_[static_cast<size_t>(head_)].Previous = n;
    head_ = n;
    if (tail_ == NONE) tail_ = n;
  }

  void moveToHead(int32_t n) {
    if (n == head_) return;
    Node& node = nodes_[static_cast<size_t>(n)];
    if (node.Previous != NONE) nodes_[static_cast<size_t>(node.Previous)].Next = node.Next;
    if (node.Next != NONE) nodes_[static_cast<size_t>(node.Next)].Previous = node.Previous;
    if (tail_ == n) tail_ = node.Previous;
    linkAtHead(n);
  }

  int32_t capacity_;
  std::vector<Node> nodes_;
  std::unordered_map<K, int32_t, Hash> entries_;
  int32_t head_ = NONE;
  int32_t tail_ = NONE;
};

}  // namespace lumi
