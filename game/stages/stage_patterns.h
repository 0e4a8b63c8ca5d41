#pragma once
// Pattern registrations of the stage spawners and the stages' ordinary enemies.

void registerSpawnerPatterns();
void registerSc1Stage1EnemyPatterns();
void registerSc1Stage2EnemyPatterns();
void registerSc1Stage3EnemyPatterns();
void registerSc1Stage4EnemyPatterns();
void registerSc2Stage1EnemyPatterns();
void registerSc2Stage2EnemyPatterns();
void registerSc2Stage3EnemyPatterns();
void registerSc2Stage4EnemyPatterns();
