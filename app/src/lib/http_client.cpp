/*
 * Runs HTTP transfers on one background thread through a libcurl multi handle, with libcurl opened
 * only when first needed. HttpClient::send wraps a transfer in a Job and queues it; IoThread's
 * loop takes it over, start_hop sets up an easy handle for one address, and on_header and on_body
 * fill the reply as data arrives. When the handle is done, finish_hop either answers the caller or
 * clears the hop and starts the next one for a redirect. A Job has one owner at a time: the queue,
 * the active list or the running function.
 */
#include "http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

#include "file_io.h"
#include "lazy_library.h"
#include "text.h"

// The public roots, stored in the program at build time (ca_bundle.S).
extern "C" const char velmo_ca_bundle[];
extern "C" const char velmo_ca_bundle_end[];

namespace velmo {
namespace {

using Clock = std::chrono::steady_clock;

// libcurl is opened on the first transfer rather than at start-up: with the
// libraries it brings (TLS, SSH, LDAP, Kerberos and more) it was a third of
// what the dynamic loader did at every start of the program, and most runs
// of the command driver send no request. Its soname is the ABI that these
// headers describe.
struct Curl {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_poll) multi_poll = nullptr;
  decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
  std::string failure;  // why libcurl could not be opened

  bool ready() const { return failure.empty(); }
};

// The table is filled once, on the first call. IoThread checks ready() before its first use of a
// pointer, and without a multi handle none of the others is called.
const Curl& curl() {
  static const Curl api = [] {
    Curl c;
    LazyLibrary library("libcurl.so.4", "libcurl");
    library.load(c.global_init, "curl_global_init");
    library.load(c.easy_init, "curl_easy_init");
    library.load(c.easy_cleanup, "curl_easy_cleanup");
    library.load(c.easy_setopt, "curl_easy_setopt");
    library.load(c.easy_getinfo, "curl_easy_getinfo");
    library.load(c.easy_strerror, "curl_easy_strerror");
    library.load(c.multi_init, "curl_multi_init");
    library.load(c.multi_cleanup, "curl_multi_cleanup");
    library.load(c.multi_add_handle, "curl_multi_add_handle");
    library.load(c.multi_remove_handle, "curl_multi_remove_handle");
    library.load(c.multi_perform, "curl_multi_perform");
    library.load(c.multi_poll, "curl_multi_poll");
    library.load(c.multi_wakeup, "curl_multi_wakeup");
    library.load(c.multi_info_read, "curl_multi_info_read");
    library.load(c.slist_append, "curl_slist_append");
    library.load(c.slist_free_all, "curl_slist_free_all");
    c.failure = library.failure;
    return c;
  }();
  return api;
}

std::mutex test_ca_mutex;
std::string test_ca_file;

// The PEM text handed to libcurl: the given file alone, or the stored roots
// and a test CA.
std::shared_ptr<const std::string> trust_for(const std::string& ca_file) {
  std::string pem;
  auto add_file = [&pem](const std::string& path) {
    std::string text;
    if (read_file_up_to(path, 8 * 1024 * 1024, text) == 0) pem += "\n" + text;
  };
  if (!ca_file.empty()) {
    add_file(ca_file);
    return std::make_shared<const std::string>(std::move(pem));
  }
  // Shared by every transfer: the roots are copied out of the program once.
  static const auto stored = std::make_shared<const std::string>(
      velmo_ca_bundle, static_cast<std::size_t>(velmo_ca_bundle_end - velmo_ca_bundle));
  std::lock_guard lock(test_ca_mutex);
  if (test_ca_file.empty()) return stored;
  pem = *stored;
  add_file(test_ca_file);
  return std::make_shared<const std::string>(std::move(pem));
}

bool is_redirect_status(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One request with its redirect chain; lives on the I/O thread once queued.
struct Job {
  HttpTransfer transfer;
  HttpDone done;
  Clock::time_point deadline;
  std::shared_ptr<const std::string> trust;
  // Starts with the requested address and gains one entry per followed redirect, so it is never
  // empty and its last entry is the hop in flight.
  std::vector<std::string> visited;

  // The hop in flight.
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  char error_buffer[CURL_ERROR_SIZE] = {};
  HttpReply reply;
  bool head_done = false;   // the response's header block has ended
  bool decided = false;     // follow or take was chosen
  bool following = false;   // this response is a redirect being followed
  bool cut = false;         // the body reached the cap and the rest is not wanted
  std::string next_url;
  std::optional<std::string> refused;  // the caller's head check or cap said no

  // Keeps the transfer, the deadline and the visited addresses for the next hop. The easy handle
  // must have left the multi handle before this runs. The pointer checks let the destructor run it
  // again after an earlier call.
  void clear_hop() {
    if (header_list) curl().slist_free_all(header_list);
    header_list = nullptr;
    if (easy) curl().easy_cleanup(easy);
    easy = nullptr;
    error_buffer[0] = '\0';
    reply = HttpReply{};
    head_done = decided = following = cut = false;
    next_url.clear();
    refused.reset();
  }
  ~Job() { clear_hop(); }
};

// Chooses, once per response, whether it is a redirect to follow or the
// answer; the answer's head then meets the caller's check.
void decide(Job& job) {
  // Both on_body and finish_hop call this; the flag keeps the caller's rule and check from running
  // again for each body chunk.
  if (job.decided) return;
  job.decided = true;
  curl().easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &job.reply.status);
  char* target = nullptr;
  // libcurl works out this address from the Location header and leaves the pointer null when there
  // is none. The string belongs to the easy handle, so it is copied into next_url before clear_hop
  // frees that handle.
  curl().easy_getinfo(job.easy, CURLINFO_REDIRECT_URL, &target);
  if (is_redirect_status(job.reply.status) && target && job.transfer.follow &&
      job.transfer.follow(RedirectStep{job.reply.status, target, job.visited})) {
    job.following = true;
    job.next_url = target;
    return;
  }
  // At this point the reply holds the status and headers, but its body and url are still empty;
  // finish_hop fills in the url last.
  if (job.transfer.check_head) job.refused = job.transfer.check_head(job.reply);
}

// libcurl hands over one header line at a time, without a terminating null, and takes a return
// value other than the byte count as a failure. The line "X-Kind: last\r\n" is stored as name
// "X-Kind" and value "last".
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& job = *static_cast<Job*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // A new header block (after an interim 1xx response).
    job.reply.headers.clear();
    job.head_done = false;
    return line.size();
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.empty()) {
    job.head_done = true;
    return size * count;
  }
  std::size_t colon = line.find(':');
  if (colon != std::string_view::npos) {
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    job.reply.headers.push_back(HttpHeader{std::string(line.substr(0, colon)), std::string(value)});
  }
  return size * count;
}

// Each chunk passes decide first, so a refused response stores nothing. Returning
// CURL_WRITEFUNC_ERROR ends the transfer, and finish_hop then goes by the refused or cut field
// rather than by the error code.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& job = *static_cast<Job*>(user);
  std::size_t n = size * count;
  decide(job);
  if (job.refused) return CURL_WRITEFUNC_ERROR;
  if (job.following) return n;  // a redirect's own body is not wanted
  // The length stays negative when the server gives none, and then nothing is reserved. The cap
  // bounds the rest: an announced 50,000,000 bytes under a cap of 100,000 reserves 100,000.
  if (job.reply.body.empty()) {
    // One allocation for a body of known size: growing by doubling copies
    // and touches fresh pages each time.
    curl_off_t length = -1;
    curl().easy_getinfo(job.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length > 0)
      job.reply.body.reserve(std::min<std::size_t>(static_cast<std::size_t>(length), job.transfer.body_cap));
  }
  // The stored body never exceeds the cap, so the subtraction cannot wrap. With a cap of 100,000
  // and 90,000 bytes held, a chunk of 16,000 finds room for 10,000: cut_at_cap keeps those,
  // otherwise the whole response is refused.
  if (n > job.transfer.body_cap - job.reply.body.size()) {
    if (job.transfer.cut_at_cap) {
      job.reply.body.append(data, job.transfer.body_cap - job.reply.body.size());
      job.cut = true;
      return CURL_WRITEFUNC_ERROR;
    }
    job.refused = job.transfer.too_large;
    return CURL_WRITEFUNC_ERROR;
  }
  job.reply.body.append(data, n);
  return n;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& job = *static_cast<Job*>(user);
  return job.transfer.cancel && job.transfer.cancel->load() ? 1 : 0;
}

// A timeout is named as such wherever it struck; otherwise head_done separates a request without a
// complete head from a body that broke off. The general text for the code stands in when libcurl
// left the error buffer empty.
std::string failure_text(const Job& job, CURLcode code) {
  std::string_view kind = "error sending request";
  if (code == CURLE_OPERATION_TIMEDOUT)
    kind = "operation timed out";
  else if (job.head_done)
    kind = "error reading response body";
  std::string message = job.error_buffer[0] ? job.error_buffer : curl().easy_strerror(code);
  return std::string(kind) + " for url (" + job.visited.back() + "): " + message;
}

// The multi handle is driven by the I/O thread alone; other threads reach it only through
// multi_wakeup, which libcurl allows from any thread.
class IoThread {
 public:
  IoThread() {
    // This calls curl() before the IoThread static is complete, so the function table is destroyed
    // after it and the destructor can still use the pointers.
    if (curl().ready()) {
      curl().global_init(CURL_GLOBAL_DEFAULT);
      multi_ = curl().multi_init();
    }
    // Started last, when multi_ is set and every member is built, so the loop can read multi_
    // without the lock.
    thread_ = std::thread([this] { loop(); });
  }
  ~IoThread() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    // Without a multi handle, wake takes mutex_ itself, so the lock above must be released before
    // this call.
    wake();
    thread_.join();
    if (multi_) curl().multi_cleanup(multi_);
  }

  void queue(std::unique_ptr<Job> job) {
    {
      std::lock_guard lock(mutex_);
      incoming_.push_back(std::move(job));
    }
    wake();
  }

 private:
  // A wakeup also counts when no poll is running: the next poll returns at once. A job queued
  // between the swap and the poll in loop is therefore not left waiting.
  void wake() {
    if (multi_) {
      curl().multi_wakeup(multi_);
    } else {
      std::lock_guard lock(mutex_);
      wakeup_.notify_one();
    }
  }

  // Each pass starts the new jobs, lets libcurl move data, finishes the handles that are done and
  // then sleeps in the poll. The swap keeps the lock short, so callbacks run without it and may
  // themselves call send.
  void loop() {
    for (;;) {
      std::deque<std::unique_ptr<Job>> fresh;
      {
        std::unique_lock lock(mutex_);
        // Without libcurl every transfer fails at its start, here.
        if (!multi_) wakeup_.wait(lock, [this] { return stopping_ || !incoming_.empty(); });
        if (stopping_) break;
        fresh.swap(incoming_);
      }
      for (auto& job : fresh) start_hop(std::move(job));
      if (!multi_) continue;
      int running = 0;
      curl().multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* msg = curl().multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Job* raw = nullptr;
        curl().easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
        // The message is no longer valid once its handle is removed, so the result is read first.
        // The handle must also leave the multi handle before finish_hop can free it.
        CURLcode code = msg->data.result;
        curl().multi_remove_handle(multi_, msg->easy_handle);
        finish_hop(take(raw), code);
      }
      curl().multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    // The process is ending: whoever waited for these is going too, so
    // they are dropped unanswered rather than called into half-destroyed code.
    for (auto& job : active_) curl().multi_remove_handle(multi_, job->easy);
    active_.clear();
  }

  std::unique_ptr<Job> take(Job* raw) {
    auto it = std::find_if(active_.begin(), active_.end(), [raw](const auto& j) { return j.get() == raw; });
    std::unique_ptr<Job> job = std::move(*it);
    active_.erase(it);
    return job;
  }

  void fail(std::unique_ptr<Job> job, std::string text) { job->done(HttpOutcome{std::nullopt, std::move(text)}); }

  // Serves new jobs and followed redirects alike. The url reference stays usable in the failure
  // messages after std::move(job), because moving the unique_ptr leaves the Job at its address
  // until fail returns.
  void start_hop(std::unique_ptr<Job> job) {
    const std::string& url = job->visited.back();
    // Each hop gets only what is left of the limit: 5000 ms with 1200 ms spent leaves 3800. Zero
    // must stop here because libcurl reads a timeout of 0 as no limit.
    auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(job->deadline - Clock::now());
    if (remaining.count() <= 0)
      return fail(std::move(job), "operation timed out for url (" + url + "): the time limit ran out");
    if (!multi_) {
      std::string_view reason = curl().ready() ? "cannot start a transfer" : curl().failure;
      return fail(std::move(job), "error sending request for url (" + url + "): " + std::string(reason));
    }
    CURL* easy = curl().easy_init();
    if (!easy) return fail(std::move(job), "error sending request for url (" + url + "): cannot start a transfer");
    job->easy = easy;
    const HttpTransfer& t = job->transfer;
    curl().easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, t.protocols.c_str());
    if (t.connect_timeout.count() > 0)
      curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.connect_timeout.count()));
    if (t.cancel) {
      curl().easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, on_progress);
      curl().easy_setopt(easy, CURLOPT_XFERINFODATA, job.get());
      // libcurl calls on_progress only with this option set to 0.
      curl().easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    }
    curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl().easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl().easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count()));
    curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, job->error_buffer);
    // libcurl's compiled-in defaults would add the system's store.
    curl().easy_setopt(easy, CURLOPT_CAINFO, nullptr);
    curl().easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    // NOCOPY leaves the bytes with the Job. Its destructor frees the easy handle in its body,
    // before the trust member is released.
    curl_blob blob{const_cast<char*>(job->trust->data()), job->trust->size(), CURL_BLOB_NOCOPY};
    curl().easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    // A body alone would make libcurl say POST.
    if (t.method != "GET" || !t.body.empty()) curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, t.method.c_str());
    // CUSTOMREQUEST changes only the word sent; without NOBODY libcurl would wait for a body that
    // a HEAD response never has.
    if (t.method == "HEAD") curl().easy_setopt(easy, CURLOPT_NOBODY, 1L);
    // libcurl keeps the body pointer without copying, so transfer.body must stay unchanged until
    // the hop is over. The explicit size lets the body hold null bytes.
    if (!t.body.empty()) {
      curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
      curl().easy_setopt(easy, CURLOPT_POSTFIELDS, t.body.data());
    }
    bool given_type = false, given_expect = false;
    for (const HttpHeader& h : t.headers) {
      given_type = given_type || ascii_iequals(h.name, "content-type");
      given_expect = given_expect || ascii_iequals(h.name, "expect");
      // "Name:" alone would remove the header; "Name;" sends it empty.
      std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
      job->header_list = curl().slist_append(job->header_list, line.c_str());
    }
    // Here the bare "Name:" form is wanted: it removes the Content-Type and Expect headers that
    // libcurl would add for a body.
    if (t.plain_body && !given_type) job->header_list = curl().slist_append(job->header_list, "Content-Type:");
    if (t.plain_body && !given_expect) job->header_list = curl().slist_append(job->header_list, "Expect:");
    if (job->header_list) curl().easy_setopt(easy, CURLOPT_HTTPHEADER, job->header_list);
    curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
    curl().easy_setopt(easy, CURLOPT_HEADERDATA, job.get());
    curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
    curl().easy_setopt(easy, CURLOPT_WRITEDATA, job.get());
    // Lets loop get from a finished easy handle back to its Job.
    curl().easy_setopt(easy, CURLOPT_PRIVATE, job.get());
    if (curl().multi_add_handle(multi_, easy) != CURLM_OK)
      return fail(std::move(job), "error sending request for url (" + url + "): cannot start a transfer");
    active_.push_back(std::move(job));
  }

  void finish_hop(std::unique_ptr<Job> job, CURLcode code) {
    std::string text;
    // These two cases come before the code because on_body caused the write error itself, and a
    // cut body is a success.
    if (job->refused) {
      text = *job->refused;
    } else if (job->cut) {
      job->reply.truncated = true;
    } else if (code == CURLE_ABORTED_BY_CALLBACK && job->transfer.cancel && job->transfer.cancel->load()) {
      text = job->transfer.cancelled_text;
    } else if (code != CURLE_OK) {
      text = failure_text(*job, code);
    } else {
      decide(*job);  // a response without a body has not been seen yet
      if (job->refused) text = *job->refused;
    }
    if (!text.empty()) return fail(std::move(job), std::move(text));
    if (job->following) {
      // clear_hop wipes next_url and the reply, so the target and status are copied out first.
      std::string next = job->next_url;
      long status = job->reply.status;
      job->clear_hop();
      // A PUT answered with 302 stays a PUT with its body, while a POST answered with 302 becomes
      // a GET without one.
      if ((status == 303 && job->transfer.method != "HEAD") ||
          ((status == 301 || status == 302) && job->transfer.method == "POST")) {
        job->transfer.method = "GET";
        job->transfer.body.clear();
      }
      job->visited.push_back(std::move(next));
      return start_hop(std::move(job));
    }
    HttpReply reply = std::move(job->reply);
    reply.url = job->visited.back();
    // The reply and the callback are moved out so that the easy handle and header list are freed
    // before the caller's code runs.
    HttpDone done = std::move(job->done);
    job.reset();
    done(HttpOutcome{std::move(reply), {}});
  }

  CURLM* multi_ = nullptr;  // null: libcurl could not be opened or started
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wakeup_;  // without libcurl only
  bool stopping_ = false;
  std::deque<std::unique_ptr<Job>> incoming_;
  std::vector<std::unique_ptr<Job>> active_;  // I/O thread only
};

IoThread& io_thread() {
  static IoThread io;
  return io;
}

}  // namespace

const std::string* HttpReply::header(std::string_view name) const {
  for (const HttpHeader& h : headers)
    if (ascii_iequals(h.name, name)) return &h.value;
  return nullptr;
}

HttpClient::HttpClient(Options options) : options_(std::move(options)) {}

// The address is copied into visited before the transfer is moved away. The deadline starts here,
// so time in the queue counts, and the trust text is fixed here for the whole chain.
void HttpClient::send(HttpTransfer transfer, HttpDone done) const {
  auto job = std::make_unique<Job>();
  job->visited.push_back(transfer.url);
  job->transfer = std::move(transfer);
  job->done = std::move(done);
  job->deadline = Clock::now() + options_.timeout;
  job->trust = trust_for(options_.ca_file);
  io_thread().queue(std::move(job));
}

// Takes effect with the next send of a client that has no ca_file of its own; transfers already
// queued keep their trust text.
void set_test_ca_file(std::string path) {
  std::lock_guard lock(test_ca_mutex);
  test_ca_file = std::move(path);
}

// Codes without an entry, such as 418 and 599, give an empty view; the others point at string
// literals and stay valid for the whole run.
std::string_view http_reason_phrase(long status) {
  // IANA's HTTP status code registry.
  switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 102: return "Processing";
    case 103: return "Early Hints";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 208: return "Already Reported";
    case 226: return "IM Used";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Content";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: return {};
  }
}

}  // namespace velmo
