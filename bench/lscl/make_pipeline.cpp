// wm-lscl-pipeline: writes a generated Logstash pipeline of about the given
// size for the parser benchmark.
//
//   wm-lscl-pipeline FILE BYTES
//
// An input section (beats, file), then filter blocks until the size is
// reached, then an output section. Each filter block holds conditionals three
// levels deep with and/or, groups, regexp matches, membership tests and
// method calls; grok, mutate and date plugins with hashes, arrays, numbers
// and escaped strings; and comments. Plugin ids are unique, so the checks
// pass.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

void filter_block(std::string& out, unsigned long n) {
    const std::string k = std::to_string(n);
    out += "filter {\n"
           "  # block " + k + "\n"
           "  if [type] == \"syslog\" and ([host] =~ /^web\\d+\\./ or \"edge-" + k + "\" in [tags]) {\n"
           "    grok {\n"
           "      id => \"grok_" + k + "\"\n"
           "      match => { \"message\" => \"%{SYSLOGTIMESTAMP:ts} %{HOST:h} %{DATA:prog}: %{GREEDYDATA:msg}\" }\n"
           "      add_tag => [ \"parsed\", \"block-" + k + "\" ]\n"
           "      tag_on_failure => [\"_grokfail\"]\n"
           "    }\n"
           "    if [level] != \"debug\" and ![skip] {\n"
           "      mutate {\n"
           "        id => 'mutate_" + k + "'\n"
           "        add_field => { \"alert\" => \"yes\" \"block\" => " + k + " 'ratio' => 0.75 }\n"
           "        remove_field => [\"host.ip\", \"agent\"]\n"
           "        convert => { \"bytes\" => \"integer\" }\n"
           "      }\n"
           "      if [a][b] >= 10 or lowercase([c]) == \"x\\\"y\" {\n"
           "        date { id => date_" + k + " match => [\"ts\", \"MMM  d HH:mm:ss\", \"ISO8601\"] timezone => \"UTC\" }\n"
           "      } else if [n] not in [1, 2, 3] {\n"
           "        drop { id => drop_" + k + " percentage => 10 }\n"
           "      } else {\n"
           "        mutate { id => m2_" + k + " lowercase => [\"message\"] }\n"
           "      }\n"
           "    }\n"
           "  } else {\n"
           "    mutate { id => m3_" + k + " add_tag => \"other\" }\n"
           "  }\n"
           "}\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: wm-lscl-pipeline FILE BYTES\n";
        return 2;
    }
    const unsigned long target = std::strtoul(argv[2], nullptr, 10);
    std::string out =
        "input {\n"
        "  beats { id => \"main-beats\" port => 5044 ssl => true }\n"
        "  file { id => files path => [\"/var/log/app/*.log\"] codec => json { charset => \"UTF-8\" } }\n"
        "}\n";
    const std::string output =
        "output {\n"
        "  if \"parsed\" in [tags] {\n"
        "    elasticsearch { id => es hosts => [\"https://es1:9200\", \"https://es2:9200\"] index => \"logs-%{+YYYY.MM.dd}\" }\n"
        "  }\n"
        "  stdout { id => out codec => rubydebug }\n"
        "}\n";
    for (unsigned long n = 0; out.size() + output.size() < target; ++n) filter_block(out, n);
    out += output;
    std::ofstream file(argv[1], std::ios::binary);
    file << out;
    if (!file) {
        std::cerr << "wm-lscl-pipeline: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
