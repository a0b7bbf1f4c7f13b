# Completion of uescape-cli's command line for fish: its options, the
# encodings after -f and -t, the kinds after --escapes, file names elsewhere.
complete -c uescape-cli -s f -l from-code -x -a 'UTF-8 GBK CP936' -d "the input's encoding"
complete -c uescape-cli -s t -l to-code -x -a 'UTF-8 GBK CP936' -d "with --decode, the output's encoding"
complete -c uescape-cli -s d -l decode -d 'escapes back to text'
complete -c uescape-cli -l escapes -x -a 'window own' -d 'which escapes: the window\'s, or each character\'s own'
complete -c uescape-cli -l lines -d 'one output line per input line'
complete -c uescape-cli -s o -l output -r -F -d 'write to FILE, replacing it only when all went well'
complete -c uescape-cli -l threads -x -a '0 1 2 4 8 16' -d 'convert on N threads'
complete -c uescape-cli -s h -l help -d 'show the help and exit'
complete -c uescape-cli -l version -d 'show the version and exit'
