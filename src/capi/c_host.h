// The C tables of a foreign host behind the component's C++ host
// interfaces: every call forwarded, a non-zero call result turned into a
// failed host call that ends the run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kovdgm/host_model.h"
#include "kovdgm/kovdgm.h"

namespace kovdgm::capi {

class CHostModel : public HostModel {
 public:
  explicit CHostModel(const kovdgm_host_model& table) : table_(table) {}

  void FindNextSymbol(int32_t diagram_id, int32_t previous,
                      const std::string& name_filter, int32_t type_code,
                      int32_t& found, int32_t& end) override;
  void OpenSymbol(int32_t diagram_id, int32_t handle, int32_t& reference,
                  int32_t& status) override;
  void OpenSymbolById(int32_t diagram_id, int32_t id, int32_t& reference,
                      int32_t& status) override;
  void GetSymbolProperty(int32_t diagram_id, int32_t reference,
                         int32_t property_code, std::string& buffer,
                         int32_t length, int32_t& status) override;
  void SetSymbolProperty(int32_t diagram_id, int32_t reference,
                         int32_t property_code, const std::string& text,
                         int32_t& status) override;
  void CloseSymbol(int32_t diagram_id, int32_t reference,
                   int32_t& status) override;
  void RefreshDiagram(int32_t diagram_id, int32_t& status) override;
  void SaveDiagram(int32_t diagram_id, int32_t& flag,
                   int32_t& status) override;
  void FindNextRelated(int32_t previous, int32_t relation_code,
                       int32_t item_id, int32_t& found,
                       int32_t& end) override;
  void IsDiagramModified(int32_t& flag) override;

 private:
  kovdgm_host_model table_;
};

// The launcher, message table and message box of one registered host. The
// model the launcher hands out is wrapped once per run.
class CHostServices : public HostLauncher,
                      public HostStringTable,
                      public MessageBox {
 public:
  explicit CHostServices(const kovdgm_host& host) : host_(host) {}

  HostModel* RequestModel(std::string_view interface_name) override;
  std::string GetMessageText(int32_t message_id) override;
  int32_t Show(const std::string& text, const std::string& title,
               int32_t style) override;

 private:
  kovdgm_host host_;
  std::optional<CHostModel> model_;
};

}  // namespace kovdgm::capi
