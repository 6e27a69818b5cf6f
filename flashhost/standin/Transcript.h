// What the stand-in player saw and did, one line per event, appended to a
// UTF-8 file named by the environment variable LYR_PLAYER_TRANSCRIPT (under
// Wine a Unix path will do):
//
//   <player> TAB <event> [TAB <field>]... LF
//
// <player> numbers the stand-in players of the process from 1 in creation
// order. In fields a backslash, tab, line feed and carriage return are
// written \\ \t \n \r. The events and their fields:
//
//   create       <width>x<height>  child|windowless  <window mode: transparent or window>
//                                                     -- activated in place
//   movie        <source: the URL or path>  <signature> <version> <w>x<h> <fps> <frames>
//                <#RRGGBB background or "none">        -- a movie was loaded into level 0
//   movie        <source>  unreadable <reason> | unavailable
//   script       <number of actions>  <form id>        -- the movie carries a script
//   loadmovie    <layer> <url>  [ok | unavailable | unreadable  (layers other than 0)]
//   frame        <n>       -- frame n (frames shown since loading, from 1) runs script actions
//   call         <request>                            -- FlashCall sent to the parent window
//   answer       <text>  | noanswer                   -- what SetReturnValue gave for it
//   returnvalue  <text>  outside-call                 -- SetReturnValue with no call waiting
//   expose       <name>                               -- the movie offers a callback
//   callfunction <request>  <response> | fail | unavailable
//   setvariable  <name> <value>
//   getvariable  <name> <value> | unset              -- once per look-up
//   gotoframe    <frame>          gotolabel <target> <label>
//   scalemode    <n>    align <n>    scale <text>
//   backgroundcolor <#RRGGBB or -1>    bgcolor <text>    wmode <text>
//   base <path>    flashvars <text>    rightclick  -- a right click reached the player
//   resource     <url>  ok <bytes> <crc32 hex> | fail  -- the movie requested a resource
//   fscommand    <command> <args>
//   waited       <path>   -- a waiting action found its file; later actions go on
//   close | quit <code> | scriptdone | destroy
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace lyr::flash {

std::string transcriptLine(int player, std::string_view event,
                           std::initializer_list<std::wstring_view> fields);

class Transcript {
  public:
    explicit Transcript(std::filesystem::path file) : file_(std::move(file)) {}
    const std::filesystem::path& file() const { return file_; }
    // Appends one line; the file is opened for each line, so lines of
    // several players and processes interleave whole.
    void write(int player, std::string_view event,
               std::initializer_list<std::wstring_view> fields) const;

  private:
    std::filesystem::path file_;
};

} // namespace lyr::flash
