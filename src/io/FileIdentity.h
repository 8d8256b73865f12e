#pragma once
// Outputs held against inputs before anything is written. A file is known by its device and
// inode, so that two names of one file (a link, a hard link, a path through a linked folder)
// are one file. Every program that writes files checks its outputs so: a new file at an
// input's place would destroy the input, and two outputs at one place would lose one.
//
// The new files are written beside their places and renamed in (io/WholeFile.h): a link at
// an output path is replaced, never followed, so an output is compared by its own path
// only; an input is compared by its path and by the file a link there leads to.

#include <string>
#include <sys/types.h>
#include <vector>

namespace navorel {

class InputFiles {
  public:
    struct Input {
        dev_t Device;
        ino_t Inode;
        std::string Role, Path;
    };

    // Notes an input under its role ("the ship file"); an input that does not exist is
    // passed over.
    void Add(const std::string &role, const std::string &path);
    // The input that a new file at output would replace; nullptr when none.
    const Input *Under(const std::string &output) const;

  private:
    std::vector<Input> inputs_;
};

// The place each output names: its folder resolved (links followed) and its name. An output
// whose folder does not exist yet keeps its path, made absolute. Outputs of one folder
// after one another resolve it once.
std::vector<std::string> OutputPlaces(const std::vector<std::string> &outputs);

// Whether two of the outputs name one place: then earlier and later are their indexes
// (earlier < later, the first such pair of a place).
bool TwoOutputsAtOnePlace(const std::vector<std::string> &outputs, std::size_t &earlier,
                          std::size_t &later);

// Why the outputs cannot be written: "" when none of them names an input's file or another
// output's place, else the message for the first that does, naming both files.
std::string OutputsOverInputs(const std::vector<std::string> &outputs, const InputFiles &inputs);

} // namespace navorel
