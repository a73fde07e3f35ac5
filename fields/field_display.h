// Field display: fields drawn through their pictures, help messages over the screen, and
// the copy of a field's text into the caller's variable.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc/machine.h"

// The cells under the help message of the current field: one row, character and attribute.
using MessageSaveArea = std::array<std::uint8_t, pc::kRowBytes>;

// The picture with Buffer's characters on its input positions and PadChar after the text.
std::string Merge_Picture(const std::string& buffer, const std::string& picture);

// The field's Buffer into its bound variable (nothing for a field that was never bound).
void Commit_Field(std::uint8_t n);

void Draw_Field_Active(std::uint8_t n);
void Draw_Field_Inactive(std::uint8_t n);
// Every field inactive, then FieldsDisplayed.
void Draw_All_Fields();

// Saves the cells under the field's help message into `save`, then writes the message.
void Show_Message(std::uint8_t n, MessageSaveArea& save);
// Puts the cells saved by Show_Message back.
void Hide_Message(std::uint8_t n, const MessageSaveArea& save);
