#pragma once
// A text label whose letters stand in a solid rim of black or white, whichever stands out more from
// the label's colour (the rim the tutorial's hints have): it reads over anything behind it, snow
// as well as track. The rim takes the place of the label's drop shadow.

#include "ui/TextLabel.h"

class SolidRimLabel : public TextLabel {
public:
    SolidRimLabel(float x, float y, float z, WStringView text, FontQuad* font, uint32_t colour);
    void render() override;
};
