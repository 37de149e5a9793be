// Chooses the role before any toolkit starts.
int main() { return 0; }
