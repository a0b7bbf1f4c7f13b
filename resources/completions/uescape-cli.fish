# Completion of uescape-cli's command line for fish: its options, the
# encodings after -f and -t, the kinds after --escapes, file names elsewhere.

# The three names an encoding is known by; once its first letters are
# typed, every name the filter takes for it.
function __uescape_cli_encodings
    printf '%s\n' UTF-8 GBK CP936
    if test -n (commandline -ct | string replace -r -- '^--[a-z-]+=' '')
        printf '%s\n' utf8 unicode-1-1-utf-8 unicode11utf8 unicode20utf8 x-unicode20utf8 \
            windows-936 ms936 gb2312 chinese csgb2312 csiso58gb231280 gb_2312 gb_2312-80 iso-ir-58 x-gbk
    end
end

complete -c uescape-cli -s f -l from-code -x -a '(__uescape_cli_encodings)' -d "the input's encoding"
complete -c uescape-cli -s t -l to-code -x -a '(__uescape_cli_encodings)' -d "with --decode, the output's encoding"
complete -c uescape-cli -s d -l decode -d 'escapes back to text'
complete -c uescape-cli -l escapes -x -a 'window own' -d 'which escapes: the window\'s, or each character\'s own'
complete -c uescape-cli -l lines -d 'one output line per input line'
complete -c uescape-cli -s o -l output -r -F -d 'write to FILE, replacing it only when all went well'
complete -c uescape-cli -s i -l in-place -d 'replace each FILE by its conversion'
complete -c uescape-cli -l check -d 'list each FILE whose conversion differs'
complete -c uescape-cli -l threads -x -a '0 1 2 4 8 16' -d 'convert on N threads'
complete -c uescape-cli -s h -l help -d 'show the help and exit'
complete -c uescape-cli -l version -d 'show the version and exit'
