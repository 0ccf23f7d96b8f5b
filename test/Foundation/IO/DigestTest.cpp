#include "Foundation/IO/Digest.hpp"
#include "Foundation/IO/StringOutputStream.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

std::string
Hex(const SHA256State::Digest &digest)
{
  static constexpr char digits[] = "0123456789abcdef";
  std::string s;
  for (std::byte b : digest) {
    s += digits[unsigned(b) >> 4];
    s += digits[unsigned(b) & 0xf];
  }
  return s;
}

std::string
HashOf(std::string_view text)
{
  SHA256State state;
  state.Update(std::as_bytes(std::span{text}));
  return Hex(state.Final());
}

class FailingStream final : public OutputStream {
public:
  void Write(std::span<const std::byte>) override {
    throw std::runtime_error("disk full");
  }
};

} // namespace

TEST(Digest, KnownDigests)
{
  struct Case {
    std::string message;
    const char *digest;
  };
  const Case cases[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    /* around the padding boundary: from 56 bytes on it needs a second block */
    {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
    {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
    {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
    {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.message.size());
    EXPECT_EQ(HashOf(c.message), c.digest);
  }
}

TEST(Digest, SplitWritesAndReuse)
{
  const std::string message(200, 'x');
  const std::string whole = HashOf(message);

  /* any split gives the same digest */
  for (std::size_t step : {1u, 3u, 63u, 64u, 65u, 127u}) {
    SCOPED_TRACE(step);
    SHA256State state;
    for (std::size_t i = 0; i < message.size(); i += step)
      state.Update(std::as_bytes(std::span{message}.subspan(i, std::min(step, message.size() - i))));
    state.Update({});
    EXPECT_EQ(Hex(state.Final()), whole);
  }

  /* a finished state is usable again after Init() */
  SHA256State state;
  state.Update(std::as_bytes(std::span{message}));
  state.Final();
  state.Init();
  state.Update(std::as_bytes(std::span{std::string_view{"abc"}}));
  EXPECT_EQ(Hex(state.Final()), HashOf("abc"));
}

TEST(Digest, OutputStream)
{
  StringOutputStream sink;
  DigestOutputStream<SHA256State> digest{sink};
  for (char c : std::string_view{"abc"})
    digest.Write(std::as_bytes(std::span{&c, 1}));
  EXPECT_EQ(sink.GetValue(), "abc");
  EXPECT_EQ(Hex(digest.GetState().Final()), HashOf("abc"));

  /* bytes rejected by the next stream are not hashed */
  FailingStream failing;
  DigestOutputStream<SHA256State> rejected{failing};
  EXPECT_THROW(rejected.Write(std::as_bytes(std::span{std::string_view{"abc"}})),
               std::runtime_error);
  EXPECT_EQ(Hex(rejected.GetState().Final()), HashOf(""));
}
