#!/usr/bin/env zsh
# What zsh's completion offers for a partial command line: an interactive
# zsh in a pseudo-terminal, with the completion folder first on fpath;
# every candidate a completion function adds is written to a file, one a
# line, which is printed once the line has been completed.
#   zsh_complete.zsh FOLDER 'COMMAND LINE'
zmodload zsh/zpty
local found=$(mktemp)
TERM=dumb zpty completing zsh -f -i
zpty -w completing "fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w completing "compadd() { local -a added; builtin compadd -O added \"\$@\"; print -rl -- \$added >> ${(q)found}; builtin compadd \"\$@\" }"
zpty -w -n completing "$2"$'\t'
# Completion is done when the file stops growing (within 30 s: a busy
# machine takes seconds to load the completion system).
local last=-1 size=0 waited=0
while (( waited < 300 )); do
  sleep 0.1
  size=$(wc -c < $found)
  (( size > 0 && size == last )) && break
  last=$size
  (( waited++ ))
done
zpty -d completing
sort -u $found
rm -f $found
