// A program that only carries a version resource (fake_access.rc).
int main() { return 0; }
