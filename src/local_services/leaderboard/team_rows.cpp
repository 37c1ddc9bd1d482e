/*
 * Reads teams into the id, name and badge that rows show; AllTeams and the leaderboard's readers
 * share BadgeOf, where -1 stands for no readable badge.
 */
#include "local_services/leaderboard/team_rows.h"

#include <charconv>

namespace local_services::leaderboard {

core::Json TeamRow::TeamInfo() const {
    return {{"teamId", teamId}, {"teamName", name}, {"metaData", {{"badgeIndex", badge}}}};
}

int BadgeOf(const core::Json& metaData) {
    const auto badge = metaData.is_object() ? metaData.find("badgeIndex") : metaData.end();
    if (badge == metaData.end()) return -1;
    if (badge->is_number_integer()) return badge->get<int>();
    if (!badge->is_string()) return -1;
    const std::string& text = badge->get_ref<const std::string&>();
    int value = -1;
    // The whole text must be the number: "12" gives 12, while "12a", an empty text or one too
    // large for an int gives -1.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() ? value : -1;
}

std::vector<TeamRow> AllTeams(core::Db& db) {
    std::vector<TeamRow> teams;
    // Metadata that does not parse leaves the team listed, with badge -1.
    db.Query("SELECT team_id, name, meta FROM teams ORDER BY created, team_id", {},
             [&](const core::Row& row) {
                 teams.push_back(
                     {row.Text(0), row.Text(1), BadgeOf(core::Json::parse(row.Text(2), nullptr, false))});
             });
    return teams;
}

}  // namespace local_services::leaderboard
