// The three-way question (Yes, Yes To All, No) of dialog template 200.
#pragma once

enum QuestionAnswer { kAnswerYes = 1, kAnswerYesToAll = 2, kAnswerNo = 3 };

// Shows the question modally, owned by owner (or none), with caption as its
// title and text (already formatted) beside the question icon. Escape and
// the Close command answer No.
int QuestionDialog(void* owner, const char* caption, const char* text);
