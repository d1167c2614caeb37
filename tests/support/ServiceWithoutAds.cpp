// Linked with every object of the service library and nothing of the ad layer (see
// tests/CMakeLists.txt); running it only shows that the link succeeded.
int main() {
    return 0;
}
