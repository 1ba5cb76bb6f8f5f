/*
 * Puts images into the assets folder beside a document and fetches remote images for display.
 * Saving takes raw bytes and two headers, importing takes the path of an existing file; both check
 * their paths first and then hand the bytes to store_asset_image, which picks a free name and
 * returns an address relative to the document's folder. Fetching touches no disk: it sets rules
 * for redirects, reply head and size, and answers with the bytes from a callback. The one piece of
 * changeable shared state is the fetch timeout.
 */
#include "assets.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "file_io.h"
#include "http_client.h"
#include "image_types.h"
#include "json_out.h"
#include "path_guard.h"
#include "text.h"

namespace velmo {
namespace {

constexpr std::string_view TOO_LARGE = "image too large (max 50 MB)";
constexpr std::string_view UNSUPPORTED_FORMAT = "unsupported image format";
// The highest suffix tried. With the plain name that makes 9999 candidates, from pic.png to
// pic-9998.png.
constexpr int MAX_NUMBERED_NAME = 9998;
constexpr std::size_t REMOTE_IMAGE_REDIRECTS = 4;
std::atomic<long long> remote_image_timeout_ms{10'000};

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bytes from 0x80 up are refused whether char is signed or not: they are either negative, so below
// 0x20, or above 0x7E. Empty text passes.
bool visible_ascii_or_tab(std::string_view text) {
  for (char c : text)
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
  return true;
}

// The canonical path of an open descriptor: what the folder really is, with
// no window between looking and using.
std::optional<std::string> fd_path(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (n <= 0) return std::nullopt;
  return std::string(target, static_cast<std::size_t>(n));
}

std::optional<std::string> canonical(const std::string& path) {
  // Given a null buffer, realpath allocates the result, which is freed here after copying. It
  // fails when the path does not exist.
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return std::nullopt;
  std::string out(real);
  std::free(real);
  return out;
}

// `inner` below `outer` (both canonical): the relative part, else none.
std::optional<std::string> relative_inside(const std::string& inner, const std::string& outer) {
  // The closing slash keeps /d/notes2/x.png from counting as inside /d/notes. The root already
  // ends in one. For /d/img/x.png in /d the result is img/x.png; a folder is not inside itself.
  std::string prefix = outer == "/" ? outer : outer + "/";
  if (inner.size() <= prefix.size() || inner.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  return lossy_utf8(std::string_view(inner).substr(prefix.size()));
}

// Creates `name` in the open folder only if nothing of that name exists.
int create_exclusive(int dir, const std::string& name) {
  // O_EXCL makes the test and the creation one step, so two writers cannot both get the name, and
  // an existing link counts as taken even if it points nowhere. Callers read errno for EEXIST.
  return ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A percent sign without two hex digits after it stays as it is. Decoded output is not decoded
    // again: %2541 gives %41. The bytes may form invalid UTF-8, which request_header checks
    // afterwards.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Returns nothing for valid or empty input, otherwise a message about the first bad sequence, with
// its byte index.
std::optional<std::string> utf8_error_text(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  for (const auto* at = p; at < end;) {
    bool valid = false;
    std::size_t n = utf8_step(at, end, valid);
    if (valid) {
      at += n;
      continue;
    }
    std::size_t index = static_cast<std::size_t>(at - p);
    // A lead byte whose sequence runs into the end could still be completed.
    if (at + n == end && *at >= 0xC2 && *at <= 0xF4)
      return "incomplete utf-8 byte sequence from index " + std::to_string(index);
    return "invalid utf-8 sequence of " + std::to_string(n) + " bytes from index " + std::to_string(index);
  }
  return std::nullopt;
}

// Returns the error, or nothing on success. The ASCII test applies to the header as sent, the
// UTF-8 test to the decoded text, so value may already be filled when an error is returned.
std::optional<std::string> request_header(const CommandRequest& request, std::string_view name,
                                          std::string& value) {
  auto it = request.headers.find(std::string(name));
  if (it == request.headers.end() || !visible_ascii_or_tab(it->second))
    return "missing header: " + std::string(name);
  value = percent_decode(it->second);
  return utf8_error_text(value);
}

// Keeps letters, numeric characters, dashes and underscores of any script and turns each run of
// others into one dash, then trims dashes at both ends: "My photo (1)" becomes My-photo-1. A stem
// with nothing left becomes image.
std::string clean_asset_stem(std::string_view stem) {
  std::string out;
  const auto* s = reinterpret_cast<const uint8_t*>(stem.data());
  int32_t length = static_cast<int32_t>(stem.size());
  for (int32_t i = 0; i < length;) {
    int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    // U8_NEXT gives a negative c for malformed bytes, which must not reach the property lookups
    // and so count as a character to replace.
    bool kept = c == '-' || c == '_' ||
                (c >= 0 && (u_hasBinaryProperty(c, UCHAR_ALPHABETIC) ||
                            u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE));
    if (kept)
      out.append(stem.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    else if (out.empty() || out.back() != '-')
      out.push_back('-');
  }
  std::size_t first = out.find_first_not_of('-');
  if (first == std::string::npos) return "image";
  std::size_t last = out.find_last_not_of('-');
  out = out.substr(first, last - first + 1);
  out = std::string(first_chars(out, ASSET_STEM_LIMIT));
  return out;
}

// The folder must already have passed the path guard. Size, extension and stem are checked before
// anything is created, so a refused image leaves no empty assets folder behind.
AssetResult store_asset_image(const std::string& folder, std::string_view name, std::string_view bytes) {
  auto fail = [](std::string text) { return AssetResult{{}, std::move(text)}; };
  if (bytes.size() > ASSET_SIZE_LIMIT) return fail(std::string(TOO_LARGE));
  bool has_extension = false;
  std::string_view raw_extension = file_name_extension(name, has_extension);
  if (!has_extension || !is_valid_utf8(raw_extension)) return fail(std::string(UNSUPPORTED_FORMAT));
  std::string extension;
  ascii_lower_into(raw_extension, extension);
  if (!image_mime_for_path("x." + extension)) return fail(std::string(UNSUPPORTED_FORMAT));
  // Takes off the extension and its dot by length: Pic.PNG has 7 bytes, less 3 and 1, leaving Pic.
  // The raw extension is used for this, the lower-case one for the stored name.
  std::string_view stem = name.substr(0, name.size() - raw_extension.size() - 1);
  if (!is_valid_utf8(stem)) return fail(std::string(UNSUPPORTED_FORMAT));
  std::string clean = clean_asset_stem(stem);

  std::string assets = join_path(folder, "assets");
  if (int err = make_folders(assets, 0777)) return fail(path_error(assets, err));
  // From here on files are created and removed through this descriptor, so the folder that was
  // checked stays the one used even if its path is changed meanwhile.
  Fd dir(::open(assets.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.ok()) return fail(path_error(assets, errno));
  // The guard saw the document's folder; "assets" in it may still be a link.
  auto real = fd_path(dir.get());
  if (!real || is_sensitive_path(*real)) return fail(assets + ": path not allowed");

  std::string stored = clean + "." + extension;
  int fd = create_exclusive(dir.get(), stored);
  // Only a taken name leads to another try; any other error ends the loop and is reported below.
  for (int n = 1; fd < 0 && errno == EEXIST; ++n) {
    if (n > MAX_NUMBERED_NAME) return fail("too many files with the same name in assets/");
    stored = clean + "-" + std::to_string(n) + "." + extension;
    fd = create_exclusive(dir.get(), stored);
  }
  std::string path = join_path(assets, stored);
  if (fd < 0) return fail(path_error(path, errno));
  Fd file(fd);
  int err = write_all(file.get(), bytes);
  // Some write errors show up only on closing, so the file is closed here, where the result can
  // still be reported, and not left to the destructor.
  if (err == 0) err = file.close();
  if (err != 0) {
    // A half-written image under a good name would only be skipped later.
    ::unlinkat(dir.get(), stored.c_str(), 0);
    return fail(path_error(path, err));
  }
  return AssetResult{"assets/" + stored, std::nullopt};
}

void cmd_save_asset(CommandCall& call) {
  const auto* body = std::get_if<RawBody>(&call.request.body);
  if (!body) return call.answer_error("invalid request body");
  std::string folder, name;
  if (auto error = request_header(call.request, "x-doc-dir", folder)) return call.answer_error(*error);
  if (auto error = request_header(call.request, "x-file-name", name)) return call.answer_error(*error);
  if (auto refused = ensure_path_allowed(folder, std::nullopt)) return call.answer_error(*refused);
  std::string_view bytes(reinterpret_cast<const char*>(body->data()), body->size());
  AssetResult stored = store_asset_image(folder, name, bytes);
  if (stored.error) return call.answer_error(*stored.error);
  call.answer_json(json_string(stored.address));
}

void cmd_import_asset(CommandCall& call) {
  const std::string& src = call.args.text("src");
  const std::string& doc_dir = call.args.text("docDir");
  // The path guard below gets the extension list for the source, and no such limit for the folder.
  if (!image_mime_for_path(src)) return call.answer_error(std::string(UNSUPPORTED_FORMAT));
  if (auto refused = ensure_path_allowed(src, IMAGE_EXTENSIONS)) return call.answer_error(*refused);
  if (auto refused = ensure_path_allowed(doc_dir, std::nullopt)) return call.answer_error(*refused);
  struct stat st;
  if (::stat(src.c_str(), &st) != 0) return call.answer_error(path_error(src, errno));
  if (static_cast<std::uint64_t>(st.st_size) > ASSET_SIZE_LIMIT) return call.answer_error(std::string(TOO_LARGE));
  auto real_src = canonical(src);
  auto real_dir = canonical(doc_dir);
  // An image already under the document's folder is not copied; the answer is its relative path.
  // If either path cannot be resolved, the code goes on to copy.
  if (real_src && real_dir)
    if (auto inside = relative_inside(*real_src, *real_dir)) return call.answer_json(json_string(*inside));
  std::string bytes;
  // One byte beyond the limit is asked for so that a file of exactly the limit can be told from a
  // larger one.
  if (int err = read_file_up_to(src, ASSET_SIZE_LIMIT + 1, bytes)) return call.answer_error(path_error(src, err));
  // It may have grown since its size was read.
  if (bytes.size() > ASSET_SIZE_LIMIT) return call.answer_error(std::string(TOO_LARGE));
  // store_asset_image refuses a name that is not UTF-8, while a file name on disk may hold any
  // bytes, hence the conversion.
  AssetResult stored = store_asset_image(doc_dir, lossy_utf8(path_file_name(src)), bytes);
  if (stored.error) return call.answer_error(*stored.error);
  call.answer_json(json_string(stored.address));
}

void cmd_fetch_remote_image(CommandCall& call) {
  const std::string& url = call.args.text("url");
  // The prefix has 8 characters, and its case does not matter. The length test comes first so that
  // a shorter address is refused without comparing.
  if (url.size() < 8 || !ascii_iequals(std::string_view(url).substr(0, 8), "https://"))
    return call.answer_error("only https images are supported");
  HttpTransfer transfer;
  transfer.url = url;
  // Each redirect has to stay on https, and the chain ends once visited holds more than four
  // entries.
  transfer.follow = [](const RedirectStep& step) {
    return step.target.size() >= 8 && ascii_iequals(step.target.substr(0, 8), "https://") &&
           step.visited.size() <= REMOTE_IMAGE_REDIRECTS;
  };
  // Returning text refuses the reply, returning nothing accepts it. The type is compared by prefix
  // after lowering, so Image/PNG; q=1 passes. A missing or unprintable header leaves lower empty,
  // which matches no accepted type.
  transfer.check_head = [](const HttpReply& head) -> std::optional<std::string> {
    if (head.status < 200 || head.status > 299) {
      std::string_view phrase = http_reason_phrase(head.status);
      return "HTTP " + std::to_string(head.status) + " " +
             std::string(phrase.empty() ? "<unknown status code>" : phrase);
    }
    const std::string* type = head.header("content-type");
    std::string lower;
    if (type && visible_ascii_or_tab(*type)) ascii_lower_into(*type, lower);
    for (std::string_view accepted : {"image/png", "image/jpeg", "image/gif", "image/webp"})
      if (lower.starts_with(accepted)) return std::nullopt;
    return "unsupported image type";
  };
  transfer.body_cap = REMOTE_IMAGE_SIZE_LIMIT;
  transfer.too_large = "image too large (max 10 MB)";
  HttpClient client(HttpClient::Options{std::chrono::milliseconds(remote_image_timeout_ms.load()), {}});
  // Answered from the client's thread: no worker waits for the network.
  client.send(std::move(transfer), [answer = call.request.answer](HttpOutcome outcome) {
    if (!outcome.reply) return answer->error(std::move(outcome.error));
    const std::string& body = outcome.reply->body;
    answer->bytes(std::vector<std::uint8_t>(body.begin(), body.end()));
  });
}

void set_remote_image_timeout_for_testing(std::chrono::milliseconds limit) { remote_image_timeout_ms = limit.count(); }

}  // namespace velmo
