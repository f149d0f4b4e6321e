/*
 * Declares static 2D point helpers and the record that line intersection returns. The short
 * formulas are defined inline here. The helpers that need the math library or the ASSize type are
 * defined in the source file, and a forward declaration of ASSize is enough for their signatures.
 */
#pragma once

#include <functional>
#include <string_view>

#include "CGAffineTransform.h"
#include "platform/Geometry.h"

class ASSize;

// S and T are positions along AB and CD, where 0 is the first point and 1 the second; intersects
// tells whether the lines meet.
struct ASLineIntersection {
  double S = 0;
  double T = 0;
  bool intersects = false;
};

// Arithmetic on 2D points for the particle engine. Every operation returns a new
// point and leaves its arguments alone.
class ASPointExtensions {
public:
  using Point = platform::Point;

  static constexpr double kPointEpsilon = 0;

  // min when v < min, else v when v < max, else max; so NaN gives max.
  static double clampf(double v, double min, double max);
  static Point add(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y}; }
  static Point mult(const Point& v, double s) { return {v.x * s, v.y * s}; }
  static double lengthSQ(const Point& v) { return v.x * v.x + v.y * v.y; }

  static Point neg(const Point& v) { return {-v.x, -v.y}; }
  static Point sub(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y}; }
  static Point compMult(const Point& a, const Point& b) { return {a.x * b.x, a.y * b.y}; }
  static Point midpoint(const Point& a, const Point& b) { return mult(add(a, b), 0.5); }
  static double dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y; }
  static double cross(const Point& a, const Point& b) { return a.x * b.y - a.y * b.x; }
  static Point perp(const Point& v) { return {-v.y, v.x}; }
  static Point rperp(const Point& v) { return {v.y, -v.x}; }
  // Projects a onto b: (3, 4) onto (1, 0) gives (3, 0). b must not be zero, because the formula
  // divides by b's squared length.
  static Point project(const Point& a, const Point& b) { return mult(b, dot(a, b) / dot(b, b)); }
  // Multiplies the points as complex numbers, so a unit b from forAngle(t) turns a by t: (1, 0)
  // times (0, 1) gives (0, 1). unrotate multiplies by b's conjugate and turns the point back.
  static Point rotate(const Point& a, const Point& b) { return {a.x * b.x - a.y * b.y, a.x * b.y + a.y * b.x}; }
  static Point unrotate(const Point& a, const Point& b) { return {a.x * b.x + a.y * b.y, a.y * b.x - a.x * b.y}; }
  static double length(const Point& v);
  static double distance(const Point& a, const Point& b) { return length(sub(a, b)); }
  // A zero vector gives NaN components, because it is multiplied by 1/0.
  static Point normalize(const Point& v) { return mult(v, 1.0 / length(v)); }
  static Point forAngle(double a);
  static double toAngle(const Point& v);
  // t of 0 gives a, t of 1 gives b, and t of 0.5 gives the midpoint.
  static Point lerp(const Point& a, const Point& b, double t) { return add(mult(a, 1.0 - t), mult(b, t)); }
  static Point clamp(const Point& p, const Point& min, const Point& max);
  static Point fromSize(const ASSize& size);
  static Point compOp(const Point& p, const std::function<double(double)>& f) { return {f(p.x), f(p.y)}; }
  static bool fuzzyEqual(const Point& a, const Point& b, double variance);
  static double angleSigned(const Point& a, const Point& b);
  static double angle(const Point& a, const Point& b);
  static Point rotateByAngle(const Point& v, const Point& pivot, double angle);
  static ASLineIntersection lineIntersect(const Point& A, const Point& B, const Point& C, const Point& D, double S,
                                          double T);
  static bool segmentIntersect(const Point& A, const Point& B, const Point& C, const Point& D);
  static Point intersectPoint(const Point& A, const Point& B, const Point& C, const Point& D);
  // Points are compared exactly, with no tolerance.
  static bool equalToPoint(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
  static Point applyAffineTransform(const Point& p, const CGAffineTransform& t) { return p; }
  // "{3,4}" gives (3, 4): braces dropped, the integer reading of each piece.
  static Point pointFromString(std::string_view text);
};
