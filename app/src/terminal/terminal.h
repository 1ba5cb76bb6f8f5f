// The managed terminal state: the shell owns one for the process's life and
// hands it to the terminal commands. Its sessions come with the terminal work;
// until then it holds nothing.
#pragma once

namespace velmo {

class Terminal {
 public:
  Terminal() = default;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
};

}  // namespace velmo
