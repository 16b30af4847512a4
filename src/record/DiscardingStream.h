// An output stream that accepts every character and keeps none: where the map
// and the Python module send the deck echo and computation log they do not keep.
#pragma once

#include <ostream>
#include <streambuf>

namespace settle {

class DiscardingStream : public std::ostream {
  public:
    DiscardingStream() : std::ostream(&buffer_) {}

  private:
    class Buffer : public std::streambuf {
      protected:
        int overflow(int c) override { return traits_type::not_eof(c); }
        std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    };
    Buffer buffer_;
};

}  // namespace settle
