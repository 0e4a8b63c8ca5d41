#pragma once
// Pattern registrations of the eight boss fights.

void registerSc1Boss1Patterns();
void registerSc1Boss2Patterns();
void registerSc1Boss3Patterns();
void registerSc1Boss4Patterns();
void registerSc2Boss1Patterns();
void registerSc2Boss2Patterns();
void registerSc2Boss3Patterns();
void registerSc2Boss4Patterns();
