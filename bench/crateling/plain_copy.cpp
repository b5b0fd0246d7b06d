// crateling-plain-copy FROM TO: copies one file with a read/write loop of
// 1 MiB blocks and nothing else, the least that any program that writes a
// new archive has to do. The pack benchmark starts it as it starts pack.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: crateling-plain-copy FROM TO\n");
        return 2;
    }
    const int input = ::open(argv[1], O_RDONLY);
    const int output = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (input < 0 || output < 0) return 1;
    std::vector<char> buffer(std::size_t{1} << 20);
    for (;;) {
        const ssize_t got = ::read(input, buffer.data(), buffer.size());
        if (got < 0) return 1;
        if (got == 0) break;
        if (::write(output, buffer.data(), static_cast<std::size_t>(got)) != got) return 1;
    }
    ::close(input);
    return ::close(output) == 0 ? 0 : 1;
}
