// Cobalt Marchers: process entry point.
int main() { return 0; }
