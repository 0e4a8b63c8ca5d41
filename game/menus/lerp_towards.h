#pragma once
// The menus' easing of a value towards a target, one fraction per frame.

// The target when |current - target| <= epsilon, else current moved by
// (target - current) x rate, the rate clamped to 0..1.
double lerpTowards(double current, double target, double rate, double epsilon);
