// Bad input to the command-line driver: the file, the place in it (a JSON
// pointer, a line, or empty for the file as a whole) and what is wrong. The
// driver prints it as one line and exits with status 2.
#pragma once
#include <stdexcept>
#include <string>

namespace morlex {

class InputError : public std::runtime_error {
public:
    InputError(std::string file, std::string place, const std::string& what)
        : std::runtime_error(Format(file, place, what)), File(std::move(file)), Place(std::move(place)) {}

    std::string File;
    std::string Place;

private:
    static std::string Format(const std::string& file, const std::string& place, const std::string& what) {
        std::string s = file;
        if (!place.empty()) s += ": " + place;
        return s + ": " + what;
    }
};

}  // namespace morlex
