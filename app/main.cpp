// The executable's start.
int main() {
    return 0;
}
