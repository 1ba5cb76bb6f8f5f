// Opening addresses with the system's default handler. The gate in front of
// the shell's operations lets through only the opener's scope: https, http
// and mailto addresses.
#include <nlohmann/json.hpp>

#include "shell_internal.h"

namespace velmo {
namespace {

class OpenerPlugin final : public ShellPlugin {
 public:
  std::string_view group() const override { return "opener"; }

  bool handle(Shell&, ShellCall& call) override {
    if (call.command != "open_url") return false;
    auto args = nlohmann::json::parse(call.args, nullptr, false);
    if (args.is_discarded() || !args.is_object() || !args.contains("url") || !args["url"].is_string()) {
      call.answer->error("invalid args `url` for opener|open_url: expected a string");
      return true;
    }
    std::string url = args["url"].get<std::string>();
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
      call.answer->error(url + ": " + error->message);
      g_error_free(error);
      return true;
    }
    call.answer->json("null");
    return true;
  }
};

}  // namespace

std::unique_ptr<ShellPlugin> opener_plugin() { return std::make_unique<OpenerPlugin>(); }

}  // namespace velmo
