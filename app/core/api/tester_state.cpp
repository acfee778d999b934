/*
 * Reads the two programme flags from an answer, each independently of the other.
 */
#include "app/core/api/tester_state.h"

#include "app/core/service_answers/json_fields.h"

namespace orvantis::api {

TesterState TesterState::fromJson(const nlohmann::json& answer) {
  return {answers::exactlyTrue(answer, "member"), answers::exactlyTrue(answer, "eligible")};
}

}  // namespace orvantis::api
