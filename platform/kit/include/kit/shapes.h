#pragma once
// Shapes drawn under the current draw state (blend mode and parameter,
// brightness, target). Colours are 0xRRGGBB and are multiplied by the draw
// brightness. Every call returns 0, or -1 before `Init`.
//
// Coordinates: pixel (i, j) covers [i, i+1) x [j, j+1). Integer shapes draw
// boxes, triangles and quadrangles between the given corners (a box
// (x1, y1)-(x2, y2) fills pixels x1..x2-1, y1..y2-1), lines and outlines
// through pixel centres, circles and ovals about the centre of pixel (x, y)
// so that a filled circle of radius r spans 2r + 1 pixels. Anti-aliased
// shapes take the coordinates as they are and fade their edges over one
// pixel. Outlines of `thickness` pixels lie inside the shape's edge for the
// integer shapes and are centred on it for the anti-aliased ones.
// `segments` is the number of points on a full circle; 0 or less picks one
// from the radius.

namespace kit {

int DrawPixel(int x, int y, unsigned color);
int DrawLine(int x1, int y1, int x2, int y2, unsigned color, int thickness = 1);
int DrawLineAA(float x1, float y1, float x2, float y2, unsigned color, float thickness = 1.0f);
int DrawBox(int x1, int y1, int x2, int y2, unsigned color, bool fill);
int DrawBoxAA(float x1, float y1, float x2, float y2, unsigned color, bool fill, float thickness = 1.0f);
int DrawFillBox(int x1, int y1, int x2, int y2, unsigned color);
int DrawLineBox(int x1, int y1, int x2, int y2, unsigned color);
int DrawCircle(int x, int y, int r, unsigned color, bool fill = true, int thickness = 1);
int DrawCircleAA(float x, float y, float r, int segments, unsigned color, bool fill = true, float thickness = 1.0f);
int DrawOval(int x, int y, int rx, int ry, unsigned color, bool fill, int thickness = 1);
int DrawOvalAA(float x, float y, float rx, float ry, int segments, unsigned color, bool fill,
               float thickness = 1.0f);
// The oval inscribed in the box (x1, y1)-(x2, y2).
int DrawOvalRect(int x1, int y1, int x2, int y2, unsigned color, bool fill);
int DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned color, bool fill);
int DrawTriangleAA(float x1, float y1, float x2, float y2, float x3, float y3, unsigned color, bool fill,
                   float thickness = 1.0f);
int DrawQuadrangle(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, unsigned color, bool fill);
int DrawQuadrangleAA(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, unsigned color,
                     bool fill, float thickness = 1.0f);
// Box with corners rounded by radii (rx, ry).
int DrawRoundRect(int x1, int y1, int x2, int y2, int rx, int ry, unsigned color, bool fill);
int DrawRoundRectAA(float x1, float y1, float x2, float y2, float rx, float ry, int segments, unsigned color,
                    bool fill, float thickness = 1.0f);

}  // namespace kit
