#pragma once

// A 2D affine transform record. The particle engine never transforms anything: the
// operations keep their values and hand points back unchanged.
class CGAffineTransform {
public:
  double ty = 0, tx = 0, d = 0, c = 0, b = 0, a = 0;

  explicit CGAffineTransform(double a = 0, double b = 0, double c = 0, double d = 0, double tx = 0, double ty = 0)
      : ty(ty), tx(tx), d(d), c(c), b(b), a(a) {}

  void translate(double dx, double dy) {}
  void scale(double sx, double sy) {}
  void rotate(double angle) {}
  void setTo(double a, double b, double c, double d, double tx, double ty) {}
  void invert() {}
  void concat(const CGAffineTransform& other) {}

  template <class P>
  P transformPoint(const P& p) const { return p; }
  CGAffineTransform& identity() { return *this; }
  CGAffineTransform clone() const { return CGAffineTransform(a, b, c, d, tx, ty); }
};
