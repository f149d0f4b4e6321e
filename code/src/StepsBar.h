#pragma once

#include <memory>

#include "platform/Bitmap.h"
#include "platform/PxTextField.h"
#include "platform/Sprite.h"

// The fire counter of the gather phase: a picture with the number of fires
// still to gather beside it.
class StepsBar : public platform::Sprite {
public:
  explicit StepsBar(int count);

  int remaining = 0;
  platform::PxTextFieldPtr txt;
  platform::BitmapPtr head;

  // Shows `remaining`.
  virtual void update();
  // One fire gathered.
  virtual void loose();
  // True once all the fire is gathered (`remaining` 0 or below).
  virtual bool checkLoose();
};

using StepsBarPtr = std::shared_ptr<StepsBar>;
