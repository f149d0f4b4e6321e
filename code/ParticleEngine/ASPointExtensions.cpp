/*
 * Defines the point helpers that need the math library or the definition of ASSize. Rotation turns
 * a point about a pivot. Line intersection is built on cross products and returns a position along
 * each line. Point text is read by removing braces and reading the integer value of each piece.
 */
#include "ASPointExtensions.h"

#include <cmath>
#include <string>

#include "ASSize.h"
#include "Lenient.h"

using platform::Point;

double ASPointExtensions::clampf(double v, double min, double max) {
  if (v < min) return min;
  if (v < max) return v;
  return max;
}

double ASPointExtensions::length(const Point& v) { return std::sqrt(lengthSQ(v)); }

Point ASPointExtensions::forAngle(double a) { return {std::cos(a), std::sin(a)}; }

double ASPointExtensions::toAngle(const Point& v) { return std::atan2(v.y, v.x); }

Point ASPointExtensions::clamp(const Point& p, const Point& min, const Point& max) {
  return {clampf(p.x, min.x, max.x), clampf(p.y, min.y, max.y)};
}

Point ASPointExtensions::fromSize(const ASSize& size) { return {size.width, size.height}; }

bool ASPointExtensions::fuzzyEqual(const Point& a, const Point& b, double variance) {
  // The bounds include their ends: a at (0, 0) with variance 0.5 matches b at (0.5, -0.5).
  return a.x - variance <= b.x && b.x <= a.x + variance && a.y - variance <= b.y && b.y <= a.y + variance;
}

double ASPointExtensions::angleSigned(const Point& a, const Point& b) {
  Point a2 = normalize(a), b2 = normalize(b);
  // The result lies in (-pi, pi] and is positive when b is counterclockwise from a: (1, 0) to (0,
  // 1) gives pi/2.
  return std::atan2(cross(a2, b2), dot(a2, b2));
}

// Without a sign the angle lies in [0, pi].
double ASPointExtensions::angle(const Point& a, const Point& b) { return std::acos(dot(normalize(a), normalize(b))); }

Point ASPointExtensions::rotateByAngle(const Point& v, const Point& pivot, double angle) {
  Point r = sub(v, pivot);
  const double c = std::cos(angle), s = std::sin(angle);
  // The point is moved so the pivot is at the origin, turned, then moved back: (2, 0) turned by
  // pi/2 about (1, 0) gives (1, 1).
  return add({r.x * c - r.y * s, r.x * s + r.y * c}, pivot);
}

ASLineIntersection ASPointExtensions::lineIntersect(const Point& A, const Point& B, const Point& C, const Point& D,
                                                    double S, double T) {
  // A line given by two equal points returns the S and T that were passed in, with intersects
  // false.
  if (equalToPoint(A, B) || equalToPoint(C, D)) return {S, T, false};
  const Point BA = sub(B, A), DC = sub(D, C), AC = sub(A, C);
  const double denom = cross(BA, DC);
  S = cross(DC, AC);
  T = cross(BA, AC);
  // A zero denominator means the lines are parallel. They count as meeting only when a numerator
  // is also zero, and then S and T are returned without being divided.
  if (denom == 0) return {S, T, S == 0 || T == 0};
  // The meeting point is A + S(B - A) = C + T(D - C). For AB from (0, 0) to (2, 0) and CD from (1,
  // -1) to (1, 1), both S and T are 0.5, which is the point (1, 0).
  return {S / denom, T / denom, true};
}

bool ASPointExtensions::segmentIntersect(const Point& A, const Point& B, const Point& C, const Point& D) {
  auto r = lineIntersect(A, B, C, D, 0, 0);
  // Both positions must lie in [0, 1], so segments that only touch at an end still count.
  return r.intersects && r.S >= 0 && r.S <= 1 && r.T >= 0 && r.T <= 1;
}

Point ASPointExtensions::intersectPoint(const Point& A, const Point& B, const Point& C, const Point& D) {
  auto r = lineIntersect(A, B, C, D, 0, 0);
  if (!r.intersects) return {0, 0};
  return add(A, mult(sub(B, A), r.S));
}

Point ASPointExtensions::pointFromString(std::string_view text) {
  std::string s;
  for (char c : text)
    if (c != '{' && c != '}') s += c;
  const size_t comma = s.find(',');
  std::string_view first = std::string_view(s).substr(0, comma);
  std::string_view second = comma == std::string::npos ? std::string_view() : std::string_view(s).substr(comma + 1);
  // Only the first two pieces are read: "{1,2,3}" reads x from "1" and y from "2".
  if (size_t next = second.find(','); next != std::string_view::npos) second = second.substr(0, next);
  return {double(lenientIntOr0(first)), double(lenientIntOr0(second))};
}
