#include "measurement/SelfIntersection.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace {

struct TEdge {
  TPoint A, B;
  int64_t MinX, MaxX, MinY, MaxY;
};

// Sign of (b - a) x (c - a); the differences need 33 bits, the products 66.
int Turn(TPoint a, TPoint b, TPoint c) {
  const __int128 cross = static_cast<__int128>(int64_t{b.X} - a.X) * (int64_t{c.Y} - a.Y) -
                         static_cast<__int128>(int64_t{b.Y} - a.Y) * (int64_t{c.X} - a.X);
  return (cross > 0) - (cross < 0);
}

// p, known to lie on the line through the edge, lies on the edge itself.
bool OnEdge(const TEdge& e, TPoint p) {
  return p.X >= e.MinX && p.X <= e.MaxX && p.Y >= e.MinY && p.Y <= e.MaxY;
}

bool EdgesMeet(const TEdge& e, const TEdge& f) {
  const int d1 = Turn(e.A, e.B, f.A), d2 = Turn(e.A, e.B, f.B);
  const int d3 = Turn(f.A, f.B, e.A), d4 = Turn(f.A, f.B, e.B);
  if (d1 * d2 < 0 && d3 * d4 < 0) return true;  // proper crossing
  return (d1 == 0 && OnEdge(e, f.A)) || (d2 == 0 && OnEdge(e, f.B)) ||
         (d3 == 0 && OnEdge(f, e.A)) || (d4 == 0 && OnEdge(f, e.B));
}

bool Neighbours(size_t i, size_t j, size_t n) {
  const size_t d = i > j ? i - j : j - i;
  return d <= 1 || d == n - 1;
}

}  // namespace

std::vector<TPoint> DistinctVertices(const std::vector<TPoint>& vertices) {
  std::vector<TPoint> distinct;
  for (const TPoint& v : vertices)
    if (distinct.empty() || !(distinct.back() == v)) distinct.push_back(v);
  while (distinct.size() > 1 && distinct.back() == distinct.front()) distinct.pop_back();
  return distinct;
}

bool SelfIntersects(const std::vector<TPoint>& vertices) {
  const std::vector<TPoint> v = DistinctVertices(vertices);
  const size_t n = v.size();
  if (n < 4) return false;
  std::vector<TEdge> edges(n);
  for (size_t i = 0; i < n; ++i) {
    const TPoint a = v[i], b = v[(i + 1) % n];
    edges[i] = {a, b, std::min(a.X, b.X), std::max(a.X, b.X), std::min(a.Y, b.Y),
                std::max(a.Y, b.Y)};
  }
  // Sweep from left to right: each edge is tested only against the edges
  // whose x ranges and y ranges overlap its own, which keeps long outlines
  // of short edges near linear.
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(),
            [&](size_t i, size_t j) { return edges[i].MinX < edges[j].MinX; });
  std::vector<size_t> active;
  for (const size_t i : order) {
    const TEdge& e = edges[i];
    std::erase_if(active, [&](size_t j) { return edges[j].MaxX < e.MinX; });
    for (const size_t j : active) {
      const TEdge& f = edges[j];
      if (f.MaxY < e.MinY || f.MinY > e.MaxY || Neighbours(i, j, n)) continue;
      if (EdgesMeet(e, f)) return true;
    }
    active.push_back(i);
  }
  return false;
}
